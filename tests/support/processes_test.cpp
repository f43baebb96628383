// The tests' one way to start a process keeps its word: it is ready when it said so, a process
// that never gets ready is ended by its id with a message that says what was awaited, and every
// process, in a terminal or not, ends with its guard.

#include "processes.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include "case_name.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

// Whether the process `id` is gone (ended and waited for).
bool gone(pid_t id) { return ::kill(id, 0) != 0 && errno == ESRCH; }

// The process id that `file` holds, once the shell that wrote it has.
pid_t written_id(const std::filesystem::path& file) {
    EXPECT_TRUE(wait_for_text(file, "\n", 30s)) << "the shell wrote no process id";
    const std::string text = file_text(file);
    return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

struct start_case {
    std::string name;
    std::string script;  // for sh -c, after it has written its process id to a file
    readiness::by ready_by;
    const char* ready_text;
    std::chrono::milliseconds within;
    std::string refusal;  // the start of the message when it is not ready; empty: it is
};

void PrintTo(const start_case& row, std::ostream* out) { *out << row.name; }

const start_case start_cases[] = {
    {"ready_when_started", "exec sleep 600", readiness::by::started, "", 60s, ""},
    {"ready_by_its_line", "echo other; echo ready; exec sleep 600", readiness::by::line, "ready",
     60s, ""},
    {"a_line_that_never_comes", "echo other; exec sleep 600", readiness::by::line, "ready", 300ms,
     "gave no the line \"ready\" within 0.3 s; it was ended: sh"},
    {"ended_before_its_line", "echo nothing ready >&2; exit 3", readiness::by::line, "ready", 60s,
     "ended before it gave the line \"ready\": sh, which said:\nnothing ready\n"},
};

class started_process : public ::testing::TestWithParam<start_case> {
  protected:
    test_folder folder_;
};

TEST_P(started_process, is_ready_or_ended_by_its_id) {
    const start_case& row = GetParam();
    const auto id_file = folder_ / "id";
    child_options options = child_options::piped();
    options.error_file = folder_ / "errors";
    options.ready = {row.ready_by, row.ready_text, row.within};
    const std::vector<std::string> command = {"sh", "-c",
                                              "echo $$ >'" + id_file.string() + "'; " + row.script};
    pid_t id = -1;
    try {
        child_process process(command, options);
        id = process.id();
        EXPECT_EQ(row.refusal, "") << "ready, though it should not be";
        EXPECT_EQ(written_id(id_file), id);
        EXPECT_FALSE(gone(id));
    } catch (const std::runtime_error& refused) {
        EXPECT_EQ(std::string(refused.what()), row.refusal);
        id = written_id(id_file);
    }
    EXPECT_TRUE(gone(id)) << "process " << id << " outlived its guard";
}

INSTANTIATE_TEST_SUITE_P(cases, started_process, ::testing::ValuesIn(start_cases), case_name{});

struct ending_case {
    std::string name;
    std::string script;
    int signal;  // 0: it ends of itself
    int status;
};

void PrintTo(const ending_case& row, std::ostream* out) { *out << row.name; }

const ending_case ending_cases[] = {
    {"its_own_status", "exit 7", 0, 7},
    {"by_sigterm", "exec sleep 600", SIGTERM, 128 + SIGTERM},
    {"by_sigkill", "exec sleep 600", SIGKILL, killed_status},
};

class ended_process : public ::testing::TestWithParam<ending_case> {};

TEST_P(ended_process, tells_its_status_as_a_shell_does) {
    const ending_case& row = GetParam();
    child_process process({"sh", "-c", row.script}, {});
    if (row.signal) {
        EXPECT_EQ(process.end(row.signal), row.status);
    }
    EXPECT_EQ(process.wait_exit(60s), row.status);
    EXPECT_EQ(process.wait(), row.status);
}

INSTANTIATE_TEST_SUITE_P(cases, ended_process, ::testing::ValuesIn(ending_cases), case_name{});

// In a terminal the program has it as its controlling terminal (/dev/tty), and reads the keys
// typed there.
TEST(terminal_process, is_the_controlling_terminal_of_the_program) {
    child_options options;
    options.terminal = true;
    child_process process({"sh", "-c", "read line; echo \"got $line\" >/dev/tty"}, options);
    process.write("keys\n");
    std::string shown;
    while (shown.find("got keys") == std::string::npos) {
        const auto more = process.read_some(60s);
        if (!more || more->empty()) break;
        shown += *more;
    }
    EXPECT_NE(shown.find("got keys"), std::string::npos) << shown;
    EXPECT_EQ(process.wait_exit(60s), 0);
}

// The command's output and error are kept apart, also when it does not end in time.
TEST(run_command, keeps_output_and_errors_and_ends_what_does_not_end) {
    const auto ran = run_command({"sh", "-c", "echo out; echo err >&2; exit 2"});
    EXPECT_EQ(ran.output, "out\n");
    EXPECT_EQ(ran.errors, "err\n");
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(run_command({"sleep", "600"}, {}, 100ms).status, killed_status);
}

}  // namespace
}  // namespace tallyscope::testing
