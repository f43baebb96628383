/*
 * Runs menu commands of the module and delivers the reports they print, as text or as JSON. The
 * session's console lines go through a console_keeper, which passes them on for text and collects
 * them per report for JSON. Reports that a follower has printed need no session and enter at
 * write_reports().
 */
#include "report_command.h"

#include <algorithm>
#include <vector>

#include "command_failed.h"
#include "module_reports.h"
#include "report_json.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

// Passes the host's messages on, and the console lines too unless they are being kept.
class console_keeper final : public host_output {
  public:
    explicit console_keeper(host_output& output) : output_(output) {}

    void console_line(std::string_view text) override {
        if (kept_) {
            kept_->push_back(std::string(text));
        } else {
            output_.console_line(text);
        }
    }
    void message(std::string_view text) override { output_.message(text); }
    // Keeps the console lines in `lines` from now on; nothing passes them on again.
    void keep_in(std::vector<std::string>* lines) noexcept { kept_ = lines; }

  private:
    host_output& output_;
    // Not owned; null means that lines are passed on.
    std::vector<std::string>* kept_ = nullptr;
};

}  // namespace

std::optional<report_request> read_report_request(const command_arguments& arguments,
                                                  host_output& output) {
    report_request request;
    // Without the option there is no value to equal "json", so text is the default.
    request.as_json = arguments.last("--format") == "json";
    // Repeated names are kept, so a report named twice is run twice.
    for (const auto& word : arguments.operands) {
        const auto* report = report_named(word);
        if (!report) {
            output.message("standin: report: no report is named " + word +
                           " (the reports: " + known_reports() + ")");
            return std::nullopt;
        }
        request.names.emplace_back(*report);
    }
    if (request.names.empty()) request.names.assign(module_reports.begin(), module_reports.end());
    return request;
}

int show_reports(const host_options& options, const report_request& request, host_output& output,
                 std::ostream& out) {
    // Changed in a copy: the listening history is off for a look even when --no-history was not
    // given.
    host_options look = options;
    look.save_store = false;
    look.keep_listening_history = false;
    // Declared before the session, which writes to it, so that it outlives the session.
    console_keeper console(output);
    host_session session_host(look, console);
    try {
        session_host.start();
    } catch (const start_error& failure) {
        output.message("standin: report: " + std::string(failure.what()));
        return 1;
    }
    std::vector<printed_report> printed;
    bool all = true;
    for (const auto& name : request.names) {
        printed.push_back({name, {}});
        // This points into the last element of `printed`, which the next push_back may move, so
        // keeping must end before the loop goes round.
        if (request.as_json) console.keep_in(&printed.back().lines);
        try {
            session_host.run_menu_command(std::string(report_menu) + name, false);
        } catch (const command_failed& failure) {
            // A failed report does not stop the rest; in JSON it still has its entry, with the
            // lines printed before it failed.
            output.message("standin: report: " + std::string(failure.what()));
            all = false;
        }
        console.keep_in(nullptr);
    }
    session_host.quit();
    if (request.as_json) out << reports_as_json(printed) << std::flush;
    // Faults are asked for after quit(), so those met while quitting count too.
    return all && !session_host.module_faults() ? 0 : 1;
}

void write_reports(const report_request& request, const std::vector<printed_report>& printed,
                   host_output& output, std::ostream& out) {
    if (request.as_json) {
        out << reports_as_json(printed) << std::flush;
        return;
    }
    for (const auto& report : printed)
        for (const auto& line : report.lines) output.console_line(line);
}

}  // namespace tallyscope::standin
