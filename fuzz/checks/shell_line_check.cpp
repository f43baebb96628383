#include "shell_line_check.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "script_tokens.h"
#include "shell_editor.h"

namespace tallyscope::reliability {

namespace {

using namespace tallyscope::standin;

// The lines that the shell's editor reads from `input` as its standard input, which is a file of
// its own for the time.
std::optional<std::vector<std::string>> read_lines(std::span<const std::uint8_t> input) {
    std::FILE* file = std::tmpfile();
    if (!file) return std::nullopt;
    const bool written = std::fwrite(input.data(), 1, input.size(), file) == input.size() &&
                         std::fflush(file) == 0 && ::lseek(fileno(file), 0, SEEK_SET) == 0;
    const int saved = ::dup(STDIN_FILENO);
    if (!written || saved < 0 || ::dup2(fileno(file), STDIN_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        std::fclose(file);
        return std::nullopt;
    }
    std::vector<std::string> lines;
    {
        line_editor editor({[](int) { return wait_end::input; }, [] {}, [] { return false; },
                            [](std::string_view) { return completion{}; }});
        for (auto line = editor.read_line("standin> ");
             line.how != line_editor::read_result::end::input_ended;
             line = editor.read_line("standin> "))
            lines.push_back(std::move(line.text));
    }
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::fclose(file);
    return lines;
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string check_line(std::string_view typed, const std::string& line) {
    if (line.find('\n') != std::string::npos) return "it holds a line break";
    if (line.size() > typed.size()) return "it holds more bytes than were typed";
    const bool nul_typed = typed.find('\0') != std::string_view::npos;
    if ((line.find('\0') != std::string::npos) != nul_typed)
        return nul_typed ? "the NUL byte typed is gone" : "it holds a NUL byte never typed";
    if (is_ascii(typed) && line != typed) return "it is not the ASCII line typed";
    if (nul_typed && tokenize_line(line).error.empty()) return "its NUL byte is understood";
    return {};
}

}  // namespace

std::string check_shell_line(std::span<const std::uint8_t> input) {
    // As the shell runs, in a UTF-8 locale, so that characters of several bytes are read too.
    static const bool localized = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)localized;
    const auto lines = read_lines(input);
    if (!lines) return {};  // no temporary file: nothing to check
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    std::vector<std::string_view> typed;
    // The editor ends a line at a carriage return as at a line feed, as Enter on a terminal does.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find_first_of("\r\n");
        typed.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (lines->size() != typed.size())
        return std::to_string(lines->size()) + " lines read of " + std::to_string(typed.size()) +
               " typed";
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (auto broken = check_line(typed[i], (*lines)[i]); !broken.empty())
            return "line " + std::to_string(i + 1) + ": " + broken;
    return {};
}

}  // namespace tallyscope::reliability
