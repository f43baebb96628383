// The program's own input and output failing or hostile: a script that fails to read runs no
// line of it, and output that cannot be written is a failed run; each says why where it still
// can. A reader that goes away (a closed pipe) ends the output quietly, and the session still
// saves its store. Lines with NUL bytes, control bytes or invalid UTF-8 are reported, escaped.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "case_name.h"
#include "failing_disk.h"
#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

struct failing_script_row {
    std::string name;
    std::string room;  // the bytes it gives before the disk fails
};

void PrintTo(const failing_script_row& row, std::ostream* out) { *out << row.name; }

class failing_script : public profile_fixture,
                       public ::testing::WithParamInterface<failing_script_row> {};

TEST_P(failing_script, runs_nothing_and_says_why) {
    ASSERT_EQ(run("start\n").status, 0);
    const byte_string before = read_bytes(store_);
    const run_result result =
        run(counting_session, failing_disk("read", ".script", GetParam().room), "failing");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "standin: cannot read " + (folder_ / "failing.script").string() +
                                 ": Input/output error\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(read_bytes(store_), before);
}

const failing_script_row failing_scripts[] = {
    {"at_the_first_byte", "0"},
    {"after_its_first_line", "7"},
};

INSTANTIATE_TEST_SUITE_P(cases, failing_script, ::testing::ValuesIn(failing_scripts),
                         testing::case_name{});

// Standard output on a device that is always full.
struct full_output_row {
    std::string name;
    std::vector<std::string> arguments;  // SCRIPT stands for a script that writes the console
};

void PrintTo(const full_output_row& row, std::ostream* out) { *out << row.name; }

class full_output : public profile_fixture,
                    public ::testing::WithParamInterface<full_output_row> {};

TEST_P(full_output, fails_the_run_and_says_why) {
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& word : arguments)
        if (word == "PROFILE")
            word = profile_.string();
        else if (word == "SCRIPT")
            word = folder_.write("status.script", "menu \"Tallyscope to console/Status\"\n");
    const run_result result =
        run_standin(arguments, folder_.path(), "full", {}, "/dev/null", "/dev/full");
    EXPECT_EQ(result.status, 1) << result.errors;
    const std::string message =
        "standin: cannot write the standard output: No space left on device\n";
    EXPECT_TRUE(result.errors.ends_with(message)) << result.errors;
}

const full_output_row full_outputs[] = {
    {"demo", {"demo"}},
    {"help", {"--help"}},
    {"version", {"--version"}},
    {"a_script", {"--profile", "PROFILE", "run", "SCRIPT"}},
};

INSTANTIATE_TEST_SUITE_P(cases, full_output, ::testing::ValuesIn(full_outputs),
                         testing::case_name{});

// The program run by the shell, for redirections that the test's own start does not make; its
// exit status.
int run_in_shell(const std::string& command, const std::filesystem::path& status_file) {
    const int raw = std::system(command.c_str());
    if (raw == -1 || !WIFEXITED(raw)) return -1;
    const byte_string status = read_bytes(status_file);
    return std::stoi(std::string(status.begin(), status.end()));
}

class program_streams : public profile_fixture {};

TEST_F(program_streams, a_full_standard_error_fails_the_run) {
    const auto status = folder_ / "status";
    EXPECT_EQ(
        run_in_shell("'" TALLYSCOPE_STANDIN_PROGRAM "' demo >/dev/null 2>/dev/full; echo $? >'" +
                         status.string() + "'",
                     status),
        1);
}

TEST_F(program_streams, a_closed_pipe_ends_the_output_quietly_and_the_store_is_saved) {
    const auto status = folder_ / "status";
    const auto errors = folder_ / "errors";
    const auto script = folder_.write(
        "status.script", std::string(counting_session) + "menu \"Tallyscope to console/Status\"\n");
    EXPECT_EQ(run_in_shell("{ '" TALLYSCOPE_STANDIN_PROGRAM "' --profile '" + profile_.string() +
                               "' run '" + script.string() + "' 2>'" + errors.string() +
                               "'; echo $? >'" + status.string() + "'; } | true",
                           status),
              0);
    const byte_string text = read_bytes(errors);
    EXPECT_EQ(std::string(text.begin(), text.end()).find("cannot write"), std::string::npos);
    EXPECT_EQ(store_fault(read_bytes(store_)), "");
}

// Lines that no command takes, fed to the shell or read from a script: each is reported with its
// line and what it holds shown escaped, nothing past it is read, and nothing else is echoed; the
// shell then ends as a script run does.
struct hostile_line_row {
    std::string name;
    std::string command;  // shell (the input is typed) or run (the input is the script)
    std::string input;
    std::string message;  // FILE stands for the script's path
    int status;
};

void PrintTo(const hostile_line_row& row, std::ostream* out) { *out << row.name; }

class hostile_line : public profile_fixture,
                     public ::testing::WithParamInterface<hostile_line_row> {};

TEST_P(hostile_line, is_reported_escaped) {
    const hostile_line_row& row = GetParam();
    const auto input = folder_.write("input.script", row.input);
    std::vector<std::string> arguments{"--profile", profile_.string(), row.command};
    if (row.command == "run") arguments.push_back(input.string());
    const run_result result = run_standin(arguments, folder_.path(), "hostile", {"LC_ALL=C.UTF-8"},
                                          row.command == "shell" ? input : "/dev/null");
    EXPECT_EQ(result.status, row.status) << result.errors;
    std::string message = row.message;
    if (const auto at = message.find("FILE"); at != std::string::npos)
        message.replace(at, 4, input.string());
    EXPECT_NE(result.errors.find(message + "\n"), std::string::npos) << result.errors;
    // One message of the program's own, and no byte of the line beyond what it reports.
    EXPECT_EQ(result.errors.find("standin:"), result.errors.rfind("standin:")) << result.errors;
    EXPECT_EQ(result.errors.find("xxxx"), std::string::npos) << result.errors;
    if (row.command == "shell") {
        EXPECT_EQ(store_fault(read_bytes(store_)), "");
    }
}

const hostile_line_row hostile_lines[] = {
    // The tail was once read past the end of the line's buffer, as the sanitizers and valgrind
    // see (a tail of a megabyte crashed the plain build).
    {"shell_nul_with_a_long_tail", "shell",
     "library-add 1\na" + std::string(1, '\0') + std::string(5000, 'x') + "\n",
     "standin: standard input:2: the line holds a NUL byte", 2},
    {"shell_nul_with_a_short_tail", "shell", "library-add 1\n2" + std::string(2, '\0') + "\n",
     "standin: standard input:2: the line holds a NUL byte", 2},
    {"shell_escape_sequence", "shell", "help \x1b[31mred\n",
     "standin: standard input:1: help: no command \"\\x1b[31mred\"", 1},
    {"shell_invalid_utf8", "shell", "help \xff\xfe\x80\n",
     "standin: standard input:1: help: no command \"???\"", 1},
    {"script_nul", "run", "start" + std::string(1, '\0') + "xxxx\n",
     "standin: FILE:1: the line holds a NUL byte", 2},
    {"script_escape_sequence", "run", "\x1b[2Jclear\n",
     "standin: FILE:1: unknown command \"\\x1b[2Jclear\"", 2},
};

INSTANTIATE_TEST_SUITE_P(cases, hostile_line, ::testing::ValuesIn(hostile_lines),
                         testing::case_name{});

}  // namespace
}  // namespace tallyscope::durability
