#include "shell_editor.h"

#include <histedit.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <system_error>

namespace tallyscope::standin {

namespace {

// The number of characters in the UTF-8 text: libedit deletes characters, not bytes.
int characters(std::string_view text) {
    int count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The bytes of the characters read, in the locale they were read in. Every character counts, a
// NUL among them: libedit's own narrow line would end at the first NUL while its length went on.
std::string narrow(std::wstring_view line) {
    std::string text;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const wchar_t c : line) {
        const std::size_t size = std::wcrtomb(bytes, c, &state);
        if (size == static_cast<std::size_t>(-1)) {
            state = {};
            text += '?';
        } else {
            text.append(bytes, size);
        }
    }
    return text;
}

// Clears the row of the cursor on the terminal; a terminal without cursor control gets a new row.
void clear_row() {
    const char* term = std::getenv("TERM");
    const bool dumb = !term || std::string_view(term).empty() || std::string_view(term) == "dumb";
    std::fputs(dumb ? "\n" : "\r\033[K", stderr);
    std::fflush(stderr);
}

}  // namespace

bool line_editor::terminal_present() noexcept {
    return isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

line_editor::line_editor(hooks actions)
    : hooks_(std::move(actions)), terminal_(terminal_present()) {
    editor_ = el_init("standin", stdin, stderr, stderr);
    history_ = history_init();
    HistEvent event;
    history(history_, &event, H_SETSIZE, history_lines);
    history(history_, &event, H_SETUNIQUE, 1);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_PROMPT, &line_editor::prompt_of);
    el_set(editor_, EL_HIST, history, history_);
    el_set(editor_, EL_GETCFN, &line_editor::read_key);
    // The wide form keeps the names as given; the narrow one copies them and never frees them.
    el_wset(editor_, EL_ADDFN, L"standin-complete",
            L"Completes a command, a choice, a menu path or a track", &line_editor::complete_key);
    el_set(editor_, EL_BIND, "^I", "standin-complete", nullptr);
    // Ctrl-R searches the history backwards as the search text is typed.
    el_set(editor_, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    // The user's own settings (~/.editrc) come last.
    el_source(editor_, nullptr);
}

line_editor::~line_editor() {
    el_end(editor_);
    history_end(history_);
}

line_editor& line_editor::of(editline* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return *static_cast<line_editor*>(self);
}

char* line_editor::prompt_of(editline* editor) {
    line_editor& self = of(editor);
    return self.terminal_ ? self.prompt_.data() : const_cast<char*>("");
}

int line_editor::read_key(editline* editor, wchar_t* key) { return of(editor).next_key(*key); }

unsigned char line_editor::complete_key(editline* editor, int) {
    return of(editor).complete_here();
}

int line_editor::next_key(wchar_t& key) {
    std::mbstate_t state{};
    for (;;) {
        char byte = 0;
        if (held_byte_) {
            byte = *held_byte_;
            held_byte_.reset();
        } else {
            if (hooks_.ending()) return -1;
            switch (hooks_.wait_for_input(STDIN_FILENO)) {
                case wait_end::ending:
                    return -1;
                case wait_end::interrupted:
                    cancelled_ = true;
                    return -1;
                case wait_end::resized:
                    el_resize(editor_);
                    continue;
                case wait_end::idle:
                    if (redraw_) {
                        redraw_ = false;
                        el_set(editor_, EL_REFRESH);
                    }
                    continue;
                case wait_end::input:
                    break;
            }
            const ssize_t got = read(STDIN_FILENO, &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 && std::mbsinit(&state)) return got == 0 ? 0 : -1;
            if (got <= 0) {
                // The input ends within a character: what was read of it is a character not read.
                key = L'?';
                return 1;
            }
        }
        const bool within_character = !std::mbsinit(&state);
        const std::size_t decoded = std::mbrtowc(&key, &byte, 1, &state);
        if (decoded == static_cast<std::size_t>(-2)) continue;  // more bytes of one character
        if (decoded == static_cast<std::size_t>(-1)) {
            key = L'?';
            // A byte that cuts a character short (a line break, say) is read again on its own.
            if (within_character) held_byte_ = byte;
        }
        return 1;
    }
}

unsigned char line_editor::complete_here() {
    // The wide line, as for read_line: the narrow one misplaces its cursor past a NUL.
    const LineInfoW* line = el_wline(editor_);
    const std::string before = narrow(
        std::wstring_view(line->buffer, static_cast<std::size_t>(line->cursor - line->buffer)));
    const completion found = hooks_.complete(before);
    const std::string_view typed = std::string_view(before).substr(before.size() - found.replaced);
    if (!found.text.empty() && found.text != typed) {
        el_deletestr(editor_, characters(typed));
        el_insertstr(editor_, found.text.c_str());
        return CC_REFRESH;
    }
    if (found.choices.size() < 2) return CC_REFRESH_BEEP;
    std::string list;
    for (const auto& choice : found.choices) list += (list.empty() ? "\n" : "  ") + choice;
    list += '\n';
    std::fputs(list.c_str(), stderr);
    return CC_REDISPLAY;
}

line_editor::read_result line_editor::read_line(const std::string& prompt) {
    prompt_ = prompt;
    editing_ = terminal_;
    redraw_ = false;
    cancelled_ = false;
    // A Ctrl-C that came while nothing was being read has nothing left to interrupt.
    hooks_.forget_interrupt();
    int count = 0;
    const wchar_t* line = el_wgets(editor_, &count);
    editing_ = false;
    if (cancelled_ && !hooks_.ending()) {
        if (terminal_) std::fputs("^C\n", stderr);
        return {read_result::end::cancelled, {}};
    }
    if (hooks_.ending() || !line || count <= 0) {
        if (terminal_) std::fputs("\n", stderr);
        return {read_result::end::input_ended, {}};
    }
    std::string text = narrow(std::wstring_view(line, static_cast<std::size_t>(count)));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return {read_result::end::line, std::move(text)};
}

void line_editor::remember(const std::string& line) {
    HistEvent event;
    history(history_, &event, H_ENTER, line.c_str());
}

std::optional<std::string> line_editor::load_history(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    HistEvent event;
    errno = 0;
    if (history(history_, &event, H_LOAD, file.c_str()) >= 0) return std::nullopt;
    return errno ? std::error_code(errno, std::generic_category()).message()
                 : std::string("it is not a history file");
}

std::optional<std::string> line_editor::save_history(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return error.message();
    HistEvent event;
    errno = 0;
    if (history(history_, &event, H_SAVE, file.c_str()) >= 0) return std::nullopt;
    return std::error_code(errno ? errno : EIO, std::generic_category()).message();
}

void line_editor::before_output() {
    if (!editing_ || redraw_) return;
    clear_row();
    redraw_ = true;
}

}  // namespace tallyscope::standin
