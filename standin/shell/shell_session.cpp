/*
 * Runs a host session from lines typed or piped in and turns the outcome into an exit status. Each
 * line is split into words; help, quit and refused commands are settled here, and the rest goes to
 * the script parser and runs against the host. While the editor waits for a key it calls back into
 * the session loop, so host work and output can come in the middle of a line. A box raised by a
 * command reads its answer through the same editor and line counter, nested inside that command.
 */
#include "shell_session.h"

#if defined(TALLYSCOPE_HAVE_LIBEDIT)

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command_failed.h"
#include "confirmations.h"
#include "platform_control.h"
#include "script_parser.h"
#include "script_runner.h"
#include "script_tokens.h"
#include "session_loop.h"
#include "shell_completion.h"
#include "shell_editor.h"
#include "text_conversions.h"
#include "text_wrap.h"
#include "user_folders.h"

namespace tallyscope::standin {

namespace {

// The host's output, with the line being edited cleared before anything is written over it.
class shell_output final : public host_output {
  public:
    shell_output(host_output& inner, line_editor& editor) : inner_(inner), editor_(editor) {}
    void console_line(std::string_view text) override {
        editor_.before_output();
        inner_.console_line(text);
        // Standard output may be buffered and the editor draws on standard error, so without the
        // flush a console line could appear after the prompt that is drawn again below it.
        std::fflush(stdout);
    }
    void message(std::string_view text) override {
        editor_.before_output();
        inner_.message(text);
    }

  private:
    host_output& inner_;
    line_editor& editor_;
};

// The shell's own commands; the script commands follow them in the help.
struct shell_row {
    std::string_view name;
    std::string_view usage;
    std::string_view help;
};
constexpr shell_row shell_rows[] = {
    {"help", "help [COMMAND]", "Lists the commands, or says what COMMAND does."},
    {"quit", "quit",
     "Ends the session (playback stops, the quit hooks run, the store is saved) and leaves the "
     "shell. So do the end of the input (Ctrl-D), a hang-up and SIGTERM. Ctrl-C drops the line "
     "being typed, stops a wait and answers No to a question."},
};

const shell_row* find_shell_row(std::string_view name) {
    for (const auto& row : shell_rows)
        if (row.name == name) return &row;
    return nullptr;
}

// Where the shell keeps the lines typed at a terminal between sessions; nothing when the
// environment names no folder for it.
std::optional<std::filesystem::path> history_file() {
    const auto folder = user_folder_path(user_folder::state, "tallyscope-standin");
    if (!folder) return std::nullopt;
    return *folder / "history";
}

}  // namespace

class shell_session {
  public:
    // The hooks capture this and use loop_, which is built after the editor, so no line may be
    // read before the constructor is done. The parameter is moved from first, so the later
    // initialisers read additions_ instead.
    shell_session(const host_options& options, host_output& output, shell_additions additions)
        : additions_(std::move(additions)),
          editor_({[this](int input) { return loop_.wait_for_input(input); },
                   [this] { loop_.forget_interrupt(); }, [this] { return loop_.ending(); },
                   [this](std::string_view before) { return complete(before); }}),
          output_(output, editor_),
          host_(options, output_),
          loop_(host_, line_editor::terminal_present() && !additions_.interrupt_ends) {
        if (additions_.served) loop_.add_source(*additions_.served);
    }

    host_session& session_host() noexcept { return host_; }
    host_output& output() noexcept { return output_; }
    bool busy() const noexcept { return running_command_ || asking_; }
    void end_failed() noexcept { loop_.end_failed(); }

    int run() {
        try {
            host_.start();
        } catch (const start_error& failure) {
            output_.message("standin: " + std::string(additions_.command) + ": " + failure.what());
            return 1;
        }
        const bool keeps_history =
            additions_.keep_typed_lines && additions_.read_input && editor_.on_terminal();
        // This value decides both the load here and the save at the end, so lines fed from a file
        // or a pipe never reach the history file.
        const auto history = keeps_history ? history_file() : std::nullopt;
        if (history)
            if (const auto problem = editor_.load_history(*history))
                output_.message("standin: cannot read the shell's history " +
                                path_to_utf8(*history) + ": " + *problem);
        if (editor_.on_terminal() && additions_.read_input) output_.message(additions_.greeting);
        if (additions_.save_every.count() > 0) loop_.save_every(additions_.save_every);
        if (!additions_.read_input) {
            while (!loop_.ending()) loop_.wait_for_input(-1);
        }
        // input_ended_ is set when the input ends at a box's question, deep inside run_line;
        // without this test the shell would prompt once more on an input that is over. A cancelled
        // line matches neither break and leads to a fresh prompt.
        while (additions_.read_input && !loop_.ending() && !input_ended_) {
            const auto line = read_input_line("standin> ");
            if (line.how == line_editor::read_result::end::input_ended) break;
            if (line.how == line_editor::read_result::end::line && !run_line(line.text)) break;
            loop_.catch_up();
        }
        // The quit comes before the checks below because it runs the quit hooks and saves the
        // store, which can still fail.
        loop_.quit();
        if (history)
            if (const auto problem = editor_.save_history(*history))
                output_.message("standin: cannot keep the shell's history in " +
                                path_to_utf8(*history) + ": " + *problem);
        if (loop_.failed() || host_.save_failed() || host_.history_failed() ||
            host_.module_faults())
            return 1;
        // Fed from a file or a pipe, the shell ends as a script run ends.
        if (!fed_as_script()) return 0;
        // An unreadable line outranks failed commands: one unreadable line and three failures give
        // 2.
        if (unreadable_lines_) return 2;
        return failed_commands_ ? 1 : 0;
    }

  private:
    // The next line of the input, counted.
    line_editor::read_result read_input_line(const std::string& prompt) {
        auto line = editor_.read_line(prompt);
        if (line.how == line_editor::read_result::end::line) ++line_number_;
        return line;
    }

    // "standin: " before a message about the current line; read from a file or a pipe, the line's
    // number too, as a script run names it.
    std::string place() const {
        return fed_as_script() ? script_place(standard_input_name, line_number_)
                               : std::string("standin: ");
    }

    bool fed_as_script() const { return additions_.fed_as_script && !editor_.on_terminal(); }

    std::string refusal(std::string_view name) const {
        const command_row* row = find_command_row(name);
        // A name with no script command is not refused: the empty text lets it go on to the
        // parser.
        return row && additions_.refusal ? additions_.refusal(*row) : std::string();
    }

    // False when the line ends the shell.
    bool run_line(const std::string& line) {
        const auto tokens = tokenize_line(line);
        if (!tokens.words.empty()) editor_.remember(line);
        if (tokens.words.empty() || !tokens.error.empty()) return report_parsed(line);
        const std::string& name = tokens.words.front();
        if (name == "help") {
            show_help(tokens.words);
            return true;
        }
        // Only the bare word ends the shell; quit with more words goes on to the refusal check and
        // the parser.
        if (name == "quit" && tokens.words.size() == 1) return false;
        if (const std::string refused = refusal(name); !refused.empty()) {
            output_.message(place() + name + ": " + refused);
            ++failed_commands_;
            return true;
        }
        return report_parsed(line);
    }

    // Parses one line, reports its errors and runs its commands. The result is true even when they
    // fail, so that run_line can hand it on as the sign to continue.
    bool report_parsed(const std::string& line) {
        parsed_script parsed;
        // The host may have stopped or started since the last line, so this is set afresh; the
        // rest of state_, its tracks among them, is kept from line to line.
        state_.running = host_.running();
        parse_line(line, line_number_, state_, parsed);
        for (const auto& error : parsed.errors) output_.message(place() + error.text);
        unreadable_lines_ += parsed.errors.size();
        for (const auto& command : parsed.commands) {
            // A module's fault at quit gives the host's own box handler back.
            platform_control::set_message_box_handler(&shell_session::answer_box, this);
            running_command_ = true;
            const std::string failed = place() + command_label(command);
            try {
                command.row->run(context_, command);
            } catch (const wait_interrupted& stopped) {
                // The terminal showed ^C where the cursor was.
                if (editor_.on_terminal()) output_.message("");
                // An interrupted wait is reported but not counted as a failed command, so it
                // leaves the exit status alone.
                output_.message(failed + stopped.what());
            } catch (const command_failed& failure) {
                output_.message(failed + failure.what());
                ++failed_commands_;
            } catch (const start_error& failure) {
                output_.message(failed + failure.what());
                ++failed_commands_;
            }
            running_command_ = false;
        }
        return true;
    }

    void show_help(const std::vector<std::string>& words) {
        if (words.size() > 1) {
            // The shell's own table is searched first, so its text wins for a shared name. A
            // refused command is still explained when asked for by name, though the list below
            // leaves it out.
            if (const shell_row* row = find_shell_row(words[1])) {
                write_help_text(std::string(row->usage) + ": " + std::string(row->help), "", "  ");
            } else if (const command_row* script_row = find_command_row(words[1])) {
                write_help_text(command_usage(*script_row) + ": " + command_help(*script_row), "",
                                "  ");
            } else {
                output_.message(place() + "help: no command \"" + words[1] + "\"");
                ++failed_commands_;
            }
            return;
        }
        write_help_text(
            "Commands (help COMMAND says more; Tab completes commands, their choices, "
            "menu paths, track fields and tracks; a track may be an audio file's path):",
            "", "");
        for (const auto& row : shell_rows) write_help_text(row.usage, "  ", "      ");
        for (const auto& row : script_command_rows())
            if (!find_shell_row(row.name) && refusal(row.name).empty())
                write_help_text(command_usage(row), "  ", "      ");
        write_help_text(
            "Host time passes in real time: the module's clock ticks every second, and wait N "
            "waits N seconds. Ctrl-R searches the lines typed before, in this session and earlier "
            "ones.",
            "", "");
    }

    // `text` on lines that fit the terminal's 80 columns.
    void write_help_text(std::string_view text, std::string_view first_indent,
                         std::string_view indent) {
        for (const auto& line : wrap_text(text, help_width, first_indent, indent))
            output_.message(line);
    }

    completion complete(std::string_view before_cursor) {
        completion_sources sources;
        // A box is asked through the same editor, so Tab must offer its two answers then and no
        // commands.
        if (asking_) {
            sources.commands = {"yes", "no"};
            return complete_line(before_cursor, sources);
        }
        for (const auto& row : shell_rows) sources.commands.emplace_back(row.name);
        for (const auto& row : script_command_rows())
            if (!find_shell_row(row.name) && refusal(row.name).empty())
                sources.commands.emplace_back(row.name);
        if (host_.running()) sources.menu_paths = menu_command_paths(host_.menu_text());
        sources.tracks.assign(state_.tracks.begin(), state_.tracks.end());
        return complete_line(before_cursor, sources);
    }

    // A confirmation box: a queued answer, as in a script, else the question in the terminal. The
    // host's time goes on while it waits, as it does while a box is open.
    static int answer_box(void* context, const char16_t* caption, const char16_t* text,
                          UINT style) {
        auto& self = *static_cast<shell_session*>(context);
        if (self.host_.answers().queued())
            return self.host_.answers().answer_box(caption, text, style);
        const std::string question =
            utf16_to_utf8(caption) + ": " + utf16_to_utf8(text) + " [yes/no] ";
        self.asking_ = true;
        // Each way out of the loop below goes through this, so that completion and busy do not
        // stay in the asking state.
        const auto answered = [&](int button) {
            self.asking_ = false;
            return button;
        };
        for (;;) {
            const auto answer = self.read_input_line(question);
            if (answer.how == line_editor::read_result::end::input_ended) {
                // The box still needs an answer, so No is given and the command goes on; the flag
                // then stops the loop in run.
                self.input_ended_ = true;
                return answered(IDNO);
            }
            if (answer.how == line_editor::read_result::end::cancelled) return answered(IDNO);
            // Only the first word counts, in upper or lower case: Yes please gives IDYES. An empty
            // line gives an empty word, which matches neither answer, so the question is put
            // again.
            const auto first = tokenize_line(answer.text).words;
            const std::string word = first.empty() ? std::string() : lower_case(first.front());
            if (word == "y" || word == "yes") return answered(IDYES);
            if (word == "n" || word == "no") return answered(IDNO);
            self.output_.message("standin: answer yes or no");
        }
    }

    // The order of these members matters, as they are built from top to bottom: output_ refers to
    // editor_, host_ writes to output_, and loop_ works on host_ while its set-up reads
    // additions_. They are destroyed in the reverse order.
    shell_additions additions_;
    line_editor editor_;
    shell_output output_;
    host_session host_;
    session_loop loop_;
    script_context context_{host_};
    parse_state state_;
    std::size_t line_number_ = 0;       // of the lines read so far
    std::size_t unreadable_lines_ = 0;  // lines that could not be read as commands
    std::size_t failed_commands_ = 0;
    bool asking_ = false;           // a confirmation box waits for its answer
    bool input_ended_ = false;      // while a box waited for its answer
    bool running_command_ = false;  // a typed command runs
};

interactive_session::interactive_session(const host_options& options, host_output& output,
                                         shell_additions additions) {
    // The editor takes keys as wide characters, whose decoding depends on the locale's character
    // type, so this is set before the editor is made. The other categories are left alone, so
    // number formats do not change.
    std::setlocale(LC_CTYPE, "");
    session_ = std::make_unique<shell_session>(options, output, std::move(additions));
}

// Defined here, where shell_session is a complete type, as unique_ptr needs in order to delete it.
interactive_session::~interactive_session() = default;
host_session& interactive_session::session_host() { return session_->session_host(); }
host_output& interactive_session::output() { return session_->output(); }
bool interactive_session::busy() const { return session_->busy(); }
void interactive_session::end_failed() { session_->end_failed(); }
int interactive_session::run() { return session_->run(); }

int run_shell(const host_options& options, host_output& output) {
    // The optional lets the try cover construction alone, so an exception out of run is not taken
    // for a failure to set up the shell.
    std::optional<interactive_session> session;
    try {
        session.emplace(options, output, shell_additions{});
    } catch (const std::system_error& failure) {
        output.message("standin: shell: " + std::string(failure.what()));
        return 1;
    }
    return session->run();
}

}  // namespace tallyscope::standin

#else

namespace tallyscope::standin {

int run_shell(const host_options&, host_output& output) {
    output.message(
        "standin: shell is not available in this build: it needs a POSIX terminal and libedit");
    return 1;
}

}  // namespace tallyscope::standin

#endif
