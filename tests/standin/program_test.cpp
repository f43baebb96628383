/*
 * Calls `program_main` with the words of a command line and checks its status, the messages it
 * sends and the help text it writes. The usage errors must give status 2 and one message, with
 * nothing in the help stream; help must give 0 and no message. The help is compared with the
 * tables of options, commands and script commands, so a row that the text leaves out fails a test.
 */
#include "program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "command_table.h"
#include "script_command.h"
#include "test_folder.h"

namespace tallyscope::standin {
namespace {

class recorded_output final : public host_output {
  public:
    void console_line(std::string_view text) override { console.emplace_back(text); }
    void message(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> console;
    std::vector<std::string> messages;
};

struct usage_case {
    std::vector<std::string> words;
    std::string message;
};

TEST(program, rejects_usage_errors_with_status_2_and_a_message) {
    const testing::test_folder test_folder;
    const auto& folder = test_folder.path();
    std::filesystem::create_directories(folder / "configuration");
    // Makes the profile a used one for the last case, since the demo refuses a profile in which
    // this file exists.
    std::ofstream(folder / "configuration" / "foo_tallyscope.dll.cfg") << "stored";
    const std::string profile = folder.string();
    const usage_case cases[] = {
        {{}, "standin: no command given (see standin --help)"},
        {{"--colour", "run", "x"}, "standin: unknown option --colour (see standin --help)"},
        {{"--profile"}, "standin: --profile needs a DIR (see standin --help)"},
        {{"fly"}, "standin: unknown command fly (see standin --help)"},
        {{"run"}, "standin: run: FILE is missing (see standin run --help)"},
        {{"demo", "now"}, "standin: demo: unexpected word \"now\" (see standin demo --help)"},
        {{"--profile", profile, "run", "/no/such.script"},
         "standin: cannot read /no/such.script: No such file or directory"},
        {{"--profile=" + profile, "demo"},
         "standin: the demo wants a fresh profile, and " +
             (folder / "configuration" / "foo_tallyscope.dll.cfg").string() + " exists already"},
    };
    for (const auto& c : cases) {
        recorded_output output;
        std::ostringstream help;
        EXPECT_EQ(program_main(c.words, output, help), 2) << c.message;
        // Comparing the whole list also shows that the error is told once, with no second message
        // after it.
        EXPECT_EQ(output.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(output.console.empty());
        EXPECT_EQ(help.str(), "");
    }
}

TEST(program, run_reads_a_script_of_dash_from_standard_input) {
    // The script starts with a UTF-8 byte order mark, which must not become part of the first
    // word. The literal is in two pieces because a hex escape takes in all hex digits that follow,
    // so `\xBF` would swallow the "d" of "dance".
    std::istringstream script(
        "\xEF\xBB\xBF"
        "dance\n");
    std::streambuf* const earlier = std::cin.rdbuf(script.rdbuf());
    recorded_output output;
    std::ostringstream help;
    // Here the global option stands after the command and its file; the usage cases above put it
    // in front.
    const std::vector<std::string> words{"run", "-", "--profile", "unused"};
    const int status = program_main(words, output, help);
    // Put back before the checks: `script` dies with this test, and `std::cin` would be left with
    // a buffer that no longer exists.
    std::cin.rdbuf(earlier);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(output.messages,
              std::vector<std::string>{"standin: standard input:1: unknown command \"dance\""});
}

// The help text with each usage line that goes on at the next line's four spaces joined again:
// right after a bar, else after a space.
std::string usages_joined(std::string text) {
    for (std::size_t at = text.find("\n    "); at != std::string::npos;
         at = text.find("\n    ", at)) {
        // The newline and four spaces are five characters, so this looks at the one after them. A
        // fifth space means a line indented more deeply, which is no continuation; `at` moves on
        // so that the search does not find it again.
        if (text[at + 5] == ' ') {
            ++at;
            continue;
        }
        // "[a|" followed by "b]" becomes "[a|b]", while "run" followed by "FILE" becomes "run
        // FILE".
        text.replace(at, 5, at > 0 && text[at - 1] == '|' ? "" : " ");
    }
    return text;
}

TEST(program, help_explains_every_option_command_and_script_command) {
    recorded_output output;
    std::ostringstream help;
    const std::vector<std::string> words{"--profile", "elsewhere", "--help"};
    EXPECT_EQ(program_main(words, output, help), 0);
    std::istringstream lines(help.str());
    // The width is checked on the text as printed, before joining, since a joined usage line may
    // well be longer than 80.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80U) << line;
    const std::string text = usages_joined(help.str());
    for (const auto& option : global_options())
        EXPECT_NE(text.find("\n  " + option_heading(option) + " "), std::string::npos)
            << option.name;
    // The line start in front and the space behind keep a name from being found inside a longer
    // one.
    for (const auto& command : commands())
        EXPECT_NE(text.find("\n  " + command.name + " "), std::string::npos) << command.name;
    // The usage has to fill its line to the end, which is why the continued lines were joined
    // first.
    for (const auto& row : script_command_rows())
        EXPECT_NE(text.find("\n  " + command_usage(row) + "\n"), std::string::npos) << row.name;
    EXPECT_TRUE(output.messages.empty());
}

// Help for the given words; the calling test fails if the status is not 0 or if something went to
// the messages or the console.
std::string help_of(const std::vector<std::string>& words) {
    recorded_output output;
    std::ostringstream help;
    EXPECT_EQ(program_main(words, output, help), 0);
    EXPECT_TRUE(output.messages.empty() && output.console.empty());
    return help.str();
}

TEST(program, each_command_has_one_short_page_in_both_spellings) {
    for (const auto& command : commands()) {
        const std::string page = help_of({"help", command.name});
        EXPECT_EQ(help_of({command.name, "--help"}), page) << command.name;
        std::istringstream lines(page);
        std::size_t count = 0;
        std::string line, last_heading;
        while (std::getline(lines, line)) {
            ++count;
            EXPECT_LE(line.size(), 80U) << command.name << ": " << line;
            // A line that does not start with a space is taken as a heading, so after the loop
            // this holds the last one of the page.
            if (!line.empty() && line.front() != ' ') last_heading = line;
        }
        EXPECT_LE(count, 60U) << command.name;
        EXPECT_TRUE(page.starts_with("usage: standin [OPTION]... " + command.name)) << page;
        EXPECT_EQ(last_heading, "Examples:") << command.name;
    }
    const std::string list = help_of({"help"});
    for (const auto& command : commands())
        EXPECT_NE(list.find("\n  " + command.name + " "), std::string::npos) << command.name;
}

}  // namespace
}  // namespace tallyscope::standin
