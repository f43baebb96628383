/*
 * Plays a parsed script against the host and turns what happened into messages and an exit status.
 * run_script hands each command to the function in its table row, with one context for the whole
 * run, and writes the narration that script_comments gathered as it passes those lines. It does
 * not look at script.errors, so the caller has to check them first and can print them with
 * report_script_errors.
 */
#include "script_runner.h"

#include <string>

#include "command_failed.h"

namespace tallyscope::standin {

std::string script_place(std::string_view file_name, std::size_t line) {
    return "standin: " + std::string(file_name) + ":" + std::to_string(line) + ": ";
}

std::string command_label(const script_command& command) {
    return command.implied ? std::string() : std::string(command.row->name) + ": ";
}

// Needs no command_label, as parse_line has already put the command's name into the text where it
// knew the command.
void report_script_errors(host_output& output, const parsed_script& script,
                          std::string_view file_name) {
    for (const auto& error : script.errors)
        output.message(script_place(file_name, error.line) + error.text);
}

std::vector<script_comment> script_comments(std::string_view text) {
    std::vector<script_comment> comments;
    std::size_t line = 0;
    while (!text.empty()) {
        // Counts lines just as parse_script does; run_script compares the two numbers to place the
        // narration.
        ++line;
        const std::size_t end = text.find('\n');
        std::string_view content = text.substr(0, end);
        // Moves on before the continue below; otherwise a line without a comment would be read
        // again for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t start = content.find_first_not_of(" \t");
        if (start == std::string_view::npos || content[start] != '#') continue;
        content.remove_prefix(start);
        if (content.ends_with('\r')) content.remove_suffix(1);
        comments.push_back({line, std::string(content)});
    }
    return comments;
}

int run_script(host_session& session_host, const parsed_script& script, std::string_view file_name,
               std::span<const script_comment> narration) {
    host_output& output = session_host.output();
    script_context context{session_host};
    bool failed = false;
    // Writes the narration up to `line`.
    const auto narrate_to = [&](std::size_t line) {
        // Consumes the narration from the front, so its entries must be in ascending line order.
        // Each one is written once.
        while (!narration.empty() && narration.front().line < line) {
            output.message(narration.front().text);
            narration = narration.subspan(1);
        }
    };
    for (const auto& command : script.commands) {
        narrate_to(command.line);
        const std::string where = script_place(file_name, command.line) + command_label(command);
        try {
            command.row->run(context, command);
        } catch (const command_failed& failure) {
            // The failure is remembered for the exit status while the loop goes on to the next
            // command.
            output.message(where + failure.what());
            failed = true;
        } catch (const start_error& failure) {
            output.message(where + failure.what());
            // Leaves at once: neither the remaining narration nor the count of unused answers is
            // written.
            return 1;
        }
    }
    // The largest size_t lies beyond every line number, so this writes the comments still waiting.
    narrate_to(static_cast<std::size_t>(-1));
    // Unused answers are reported, but do not by themselves make the status 1.
    if (const std::size_t unused = session_host.answers().queued())
        output.message("standin: " + std::string(file_name) + ": " + std::to_string(unused) +
                       " queued answer(s) found no confirmation box");
    // A Yes that a box which could not be shown left behind: what it was to confirm did not
    // happen.
    const bool yes_lost =
        session_host.answers().not_shown() > 0 && session_host.answers().yes_queued();
    return failed || yes_lost || session_host.save_failed() || session_host.history_failed() ||
                   session_host.module_faults()
               ? 1
               : 0;
}

}  // namespace tallyscope::standin
