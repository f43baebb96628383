#include "shell_session.h"

#if defined(TALLYSCOPE_HAVE_LIBEDIT)

#include <poll.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "command_failed.h"
#include "confirmations.h"
#include "platform_control.h"
#include "script_parser.h"
#include "script_tokens.h"
#include "shell_clock.h"
#include "shell_completion.h"
#include "shell_editor.h"
#include "shell_signals.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

// The host's output, with the line being edited cleared before anything is written over it.
class shell_output final : public host_output {
  public:
    shell_output(host_output& inner, line_editor& editor) : inner_(inner), editor_(editor) {}
    void console_line(std::string_view text) override {
        editor_.before_output();
        inner_.console_line(text);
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
     "shell. So do the end of the input (Ctrl-D), Ctrl-C, a hang-up and SIGTERM."},
};

const shell_row* find_shell_row(std::string_view name) {
    for (const auto& row : shell_rows)
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace

class shell_session {
  public:
    shell_session(const host_options& options, host_output& output, shell_additions additions)
        : additions_(std::move(additions)),
          editor_({[this] { return wait_limit(); }, [this] { idle(); },
                   [] { return shell_signals::ending(); },
                   [this](std::string_view before) { return complete(before); },
                   additions_.watched}),
          output_(output, editor_),
          host_(options, output_),
          clock_(host_.system()) {
        host_.set_time_source(clock_);
    }

    host& session_host() noexcept { return host_; }
    host_output& output() noexcept { return output_; }
    bool busy() const noexcept { return running_command_ || asking_; }

    int run() {
        try {
            host_.start();
        } catch (const start_error& failure) {
            output_.message("standin: " + std::string(additions_.command) + ": " + failure.what());
            return 1;
        }
        if (editor_.on_terminal() && additions_.read_input) output_.message(additions_.greeting);
        if (!additions_.read_input) {
            while (!shell_signals::ending()) wait_without_input();
        }
        while (additions_.read_input && !shell_signals::ending() && !input_ended_) {
            const auto line = editor_.read_line("standin> ");
            if (!line || !run_line(*line)) break;
            idle();
        }
        if (host_.running()) host_.quit();
        return host_.save_failed() || host_.history_failed() || host_.module_faults() ? 1 : 0;
    }

  private:
    int wait_limit() const {
        const int own = additions_.wait_limit ? additions_.wait_limit() : -1;
        const int clock = clock_.milliseconds_to_next();
        return own < 0 ? clock : std::min(own, clock);
    }

    void idle() {
        if (additions_.work) additions_.work();
        let_due_seconds_pass();
    }

    // One wait of a session that reads no input: for the watched descriptor or the next second.
    void wait_without_input() {
        const watched_descriptor beside =
            additions_.watched ? additions_.watched() : watched_descriptor{};
        pollfd ready{beside.fd, beside.events, 0};
        poll(&ready, beside.fd >= 0 ? 1 : 0, wait_limit());  // a signal ends it early
        idle();
    }

    void let_due_seconds_pass() {
        while (clock_.milliseconds_to_next() == 0 && !shell_signals::ending())
            host_.let_seconds_pass(1);
    }

    std::string refusal(std::string_view name) const {
        const command_row* row = find_command_row(name);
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
        if (name == "quit" && tokens.words.size() == 1) return false;
        if (const std::string refused = refusal(name); !refused.empty()) {
            output_.message("standin: " + name + ": " + refused);
            return true;
        }
        return report_parsed(line);
    }

    bool report_parsed(const std::string& line) {
        parsed_script parsed;
        state_.running = host_.running();
        parse_line(line, ++line_number_, state_, parsed);
        for (const auto& error : parsed.errors) output_.message("standin: " + error.text);
        for (const auto& command : parsed.commands) {
            // A module's fault at quit gives the host's own box handler back.
            platform_control::set_message_box_handler(&shell_session::answer_box, this);
            running_command_ = true;
            try {
                command.row->run(context_, command);
            } catch (const command_failed& failure) {
                output_.message("standin: " + std::string(command.row->name) + ": " +
                                failure.what());
            } catch (const start_error& failure) {
                output_.message("standin: " + std::string(command.row->name) + ": " +
                                failure.what());
            }
            running_command_ = false;
        }
        return true;
    }

    void show_help(const std::vector<std::string>& words) {
        if (words.size() > 1) {
            if (const shell_row* row = find_shell_row(words[1])) {
                output_.message(std::string(row->usage) + ": " + std::string(row->help));
            } else if (const command_row* script_row = find_command_row(words[1])) {
                output_.message(command_usage(*script_row) + ": " + std::string(script_row->help));
            } else {
                output_.message("standin: help: no command \"" + words[1] + "\"");
            }
            return;
        }
        output_.message(
            "Commands (help COMMAND says more; Tab completes commands, their choices, "
            "menu paths and tracks; a track may be an audio file's path):");
        for (const auto& row : shell_rows) output_.message("  " + std::string(row.usage));
        for (const auto& row : script_command_rows())
            if (!find_shell_row(row.name) && refusal(row.name).empty())
                output_.message("  " + command_usage(row));
        output_.message(
            "Host time passes in real time: the module's clock ticks every second, "
            "and wait N waits N seconds.");
    }

    completion complete(std::string_view before_cursor) {
        completion_sources sources;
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
        const auto answered = [&](int button) {
            self.asking_ = false;
            return button;
        };
        for (;;) {
            const auto answer = self.editor_.read_line(question);
            if (!answer) {
                self.input_ended_ = true;
                return answered(IDNO);
            }
            const auto first = tokenize_line(*answer).words;
            const std::string word = first.empty() ? std::string() : lower_case(first.front());
            if (word == "y" || word == "yes") return answered(IDYES);
            if (word == "n" || word == "no") return answered(IDNO);
            self.output_.message("standin: answer yes or no");
        }
    }

    shell_additions additions_;
    shell_signals signals_;
    line_editor editor_;
    shell_output output_;
    host host_;
    real_time_clock clock_;
    script_context context_{host_};
    parse_state state_;
    std::size_t line_number_ = 0;
    bool asking_ = false;           // a confirmation box waits for its answer
    bool input_ended_ = false;      // while a box waited for its answer
    bool running_command_ = false;  // a typed command runs
};

interactive_session::interactive_session(const host_options& options, host_output& output,
                                         shell_additions additions) {
    std::setlocale(LC_CTYPE, "");
    session_ = std::make_unique<shell_session>(options, output, std::move(additions));
}

interactive_session::~interactive_session() = default;
host& interactive_session::session_host() { return session_->session_host(); }
host_output& interactive_session::output() { return session_->output(); }
bool interactive_session::busy() const { return session_->busy(); }
int interactive_session::run() { return session_->run(); }

int run_shell(const host_options& options, host_output& output) {
    interactive_session session(options, output, shell_additions{});
    return session.run();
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
