// What the test's processes do alike on every system: readiness, their files, a command run to
// its end.

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "processes.h"

namespace tallyscope::testing {

namespace fs = std::filesystem;

namespace {

// An empty path means that the errors went to no file, and then the program is named alone, as it
// is when it wrote nothing.
std::string said(const std::string& program, const fs::path& errors) {
    const std::string text = errors.empty() ? std::string() : file_text(errors);
    return program + (text.empty() ? std::string() : ", which said:\n" + text);
}

// Fractions are kept: 1500 ms gives "1.5 s".
std::string seconds(std::chrono::milliseconds within) {
    std::ostringstream text;
    text << std::chrono::duration<double>(within).count() << " s";
    return text.str();
}

// A new folder with a random name under the system's temporary folder.
fs::path new_scratch_folder() {
    std::random_device random;
    fs::path folder;
    do {
        // create_directory returns false for a name already in use, which draws another; other
        // failures throw and so end the loop.
        folder = fs::temp_directory_path() / ("tallyscope-command-" + std::to_string(random()));
    } while (!fs::create_directory(folder));
    return folder;
}

// What the process wrote to `file`, when that is a file of the disk (not /dev/null or /dev/full).
std::string written(const fs::path& file) {
    std::error_code unknown;
    return fs::is_regular_file(file, unknown) ? file_text(file) : std::string();
}

}  // namespace

void add_variables(environment_changes& changes, const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        // Splits at the first equals sign, so "A=b=c" sets A to "b=c". An entry without one sets
        // the variable to an empty value and does not remove it.
        const std::size_t equals = entry.find('=');
        changes[entry.substr(0, equals)] =
            equals == std::string::npos ? std::string() : entry.substr(equals + 1);
    }
}

// Starts the program and returns once it is ready. Otherwise the program is killed and the
// exception says whether it ended early or ran out of time, with what it wrote to its error file.
child_process::child_process(const std::vector<std::string>& command, const child_options& options)
    : output_file_(options.output_file), error_file_(options.error_file) {
    if (command.empty()) throw std::invalid_argument("no command to start");
    start(command, options);
    start_outcome outcome = start_outcome::late;
    try {
        outcome = await(options.ready);
    } catch (...) {
        kill();  // the destructor does not run for an object that was never made
        throw;
    }
    if (outcome == start_outcome::ready) return;
    // Killed, and waited for, before the message is put together, so the error file is complete
    // when said reads it.
    kill();
    const std::string waited_for = options.ready.kind == readiness::by::line
                                       ? "the line \"" + options.ready.text + "\""
                                       : "the bus name " + options.ready.text;
    throw std::runtime_error((outcome == start_outcome::ended
                                  ? "ended before it gave " + waited_for
                                  : "gave no " + waited_for + " within " +
                                        seconds(options.ready.within) + "; it was ended") +
                             ": " + said(command.front(), error_file_));
}

child_process::start_outcome child_process::await(const readiness& ready) {
    if (ready.kind == readiness::by::started) return start_outcome::ready;
#if defined(_WIN32)
    throw std::invalid_argument(
        "a Windows process of the tests is ready once started: it has no pipe to print a line to, "
        "and no session bus");
#else
    const auto end_time = std::chrono::steady_clock::now() + ready.within;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            end_time - std::chrono::steady_clock::now());
    };
    while (left() > 0ms) {
        if (ready.kind == readiness::by::line) {
            // Lines before the awaited one are read and dropped, so a later read_line starts after
            // it. The line must match in full.
            const auto line = read_line(left());
            if (line && *line == ready.text) return start_outcome::ready;
            // Its output closed: it has ended, or is ending.
            if (output_closed_) return start_outcome::ended;
        } else {
            // Asked first, so that a program that ended without taking the name is reported at
            // once and not at the deadline.
            if (wait_exit(0ms)) return start_outcome::ended;
            if (bus_name_taken(ready.text)) return start_outcome::ready;
            std::this_thread::sleep_for(20ms);
        }
    }
    return start_outcome::late;
#endif
}

// The status is kept because a process can be waited for only once; later calls of wait and
// wait_exit answer from here.
void child_process::ended(int status) {
    ended_ = true;
    status_ = status;
}

std::string child_process::standard_output() const { return written(output_file_); }
std::string child_process::standard_error() const { return written(error_file_); }

bool under_valgrind() {
    // valgrind loads helpers of its own into the program it runs.
    const char* preloaded = std::getenv("LD_PRELOAD");
    return preloaded && std::string_view(preloaded).find("/vgpreload_") != std::string_view::npos;
}

// A file that cannot be opened gives an empty text and no error, which lets wait_for_text poll for
// a file not yet made.
std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wait_for_text(const fs::path& file, const std::string& text,
                   std::chrono::milliseconds within) {
    const auto end_time = std::chrono::steady_clock::now() + within;
    // The file is read whole and searched before the clock is looked at, so a text already there
    // is found even with a wait of zero.
    while (file_text(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end_time) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Runs a command to its end and returns its status and what it wrote. Streams without a file get
// one in a scratch folder, so a program with much to say never blocks on a full pipe.
command_result run_command(const std::vector<std::string>& command, child_options options,
                           std::optional<std::chrono::milliseconds> within) {
    const bool scratch = options.output_file.empty() || options.error_file.empty();
    const fs::path folder = scratch ? new_scratch_folder() : fs::path();
    if (options.output_file.empty()) options.output_file = folder / "out";
    if (options.error_file.empty()) options.error_file = folder / "errors";
    command_result result;
    {
        child_process child(command, options);
        result.status = within ? child.wait_exit(*within).value_or(killed_status) : child.wait();
        // A program still running at the deadline is killed here, and its status becomes the one
        // kill returns. For one that has ended, wait_exit just repeats the kept status.
        if (!child.wait_exit(0ms)) result.status = child.kill();
        result.output = child.standard_output();
        result.errors = child.standard_error();
    }
    // By now the child is destroyed, so its files are no longer in use; a failed removal does not
    // fail the command.
    if (scratch) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    return result;
}

}  // namespace tallyscope::testing
