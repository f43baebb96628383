/*
 * Checks how the words of a command line are read, by writing each result as one string and
 * comparing it with the string in a table. reading() calls read_command_line() and flattens the
 * command, operands and options, or passes on the error message. Good and bad lines can therefore
 * share one table and one loop, and a new case is just a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_parser.h"

namespace tallyscope::standin {
namespace {

// A command line as the parser read it, in one line: "play a b | --profile=P | --top=tracks,5",
// the command and its operands, the global options, the command's options; or its error.
std::string reading(const std::vector<std::string>& words) {
    const command_line line = read_command_line(words);
    // An error stands alone: whatever else was read from the line is left out of the comparison.
    if (!line.error.empty()) return line.error;
    // The first value follows "=" and later ones a comma, so `--top=tracks 5` reads
    // "--top=tracks,5". An option with an empty value keeps its "=", as in "--host-version=", and
    // one without values is the bare name, as in "--help".
    const auto options = [](const std::vector<given_option>& given) {
        std::string text;
        for (const auto& option : given) {
            text += (text.empty() ? "" : " ") + option.option->name;
            for (std::size_t i = 0; i < option.values.size(); ++i)
                text += (i ? "," : "=") + option.values[i];
        }
        return text;
    };
    // "-" stands for no command, as when -V is given alone.
    std::string text = line.command ? line.command->name : "-";
    for (const auto& operand : line.arguments.operands) text += " " + operand;
    // Both bars are written even around empty parts, so expected strings need their exact spaces:
    // "run -h" reads "run | --help | ", with a space at the end.
    return text + " | " + options(line.globals) + " | " + options(line.arguments.options);
}

// `words` starts after the program's name; `reading` is the expected result of the function of
// that name.
struct line_case {
    std::vector<std::string> words;
    std::string reading;
};

// The first rows are lines that are accepted. Global options may stand before, between or after
// the operands, and repeated ones are all kept in the order given. After "--" every word is an
// operand, so "--profile" lands in the first part. Only the first "=" splits, which leaves "a=b"
// as a value. In the rows with errors, "--by" before its command is unknown, and the hint names
// the command's own help unless the mistake is in a global option or comes before a command is
// known. Limits are tried from both sides: 1000000 rows pass and 0 fails, 2024-02-29 passes and
// 2026-02-30 fails.
const line_case read_lines[] = {
    {{"--profile", "P", "play", "a"}, "play a | --profile=P | "},
    {{"play", "DIR", "--profile", "P"}, "play DIR | --profile=P | "},
    {{"play", "a", "--profile=P", "b"}, "play a b | --profile=P | "},
    {{"--profile", "A", "run", "x", "--profile", "B"}, "run x | --profile=A --profile=B | "},
    {{"play", "--", "--profile", "P", "-"}, "play --profile P - |  | "},
    {{"run", "-", "--profile", "P"}, "run - | --profile=P | "},
    {{"--profile=a=b", "demo"}, "demo | --profile=a=b | "},
    {{"--host-version=", "demo"}, "demo | --host-version= | "},
    // Help and version need no operands.
    {{"run", "-h"}, "run | --help | "},
    {{"play", "--help"}, "play | --help | "},
    {{"-V"}, "- | --version | "},
    {{"play", "--version"}, "play | --version | "},
    {{"history", "--by", "week", "--profile", "P", "--top=tracks", "5", "--by=day"},
     "history | --profile=P | --by=week --top=tracks,5 --by=day"},
    {{"history", "--top", "artists", "1000000", "--since", "2024-02-29"},
     "history |  | --top=artists,1000000 --since=2024-02-29"},
    {{"follow", "--player=vlc", "--save-every", "31622400"},
     "follow |  | --player=vlc --save-every=31622400"},
    {{"report", "--format", "json", "total-times", "Status"},
     "report total-times Status |  | --format=json"},
    {{"send", "Tallyscope to console/Reset/Complete reset", "yes"},
     "send Tallyscope to console/Reset/Complete reset yes |  | "},
    {{"help", "history"}, "help history |  | "},
    // The value of an option may look like an option.
    {{"--host-version", "--quiet", "demo"}, "demo | --host-version=--quiet | "},

    {{"play", "--colour", "x"}, "standin: play: unknown option --colour (see standin play --help)"},
    {{"-x", "demo"}, "standin: unknown option -x (see standin --help)"},
    {{"--by", "week", "history"}, "standin: unknown option --by (see standin --help)"},
    {{"report", "--by", "week"},
     "standin: report: unknown option --by (see standin report --help)"},
    {{"fly"}, "standin: unknown command fly (see standin --help)"},
    {{"play", "x", "--profile"}, "standin: --profile needs a DIR (see standin --help)"},
    {{"--profile=", "demo"}, "standin: --profile: the folder name is empty (see standin --help)"},
    {{"demo", "--module="}, "standin: --module: the file name is empty (see standin --help)"},
    {{"--help=yes"}, "standin: --help takes no value, not \"yes\" (see standin --help)"},
    {{"run"}, "standin: run: FILE is missing (see standin run --help)"},
    {{"run", "a", "b"}, "standin: run: unexpected word \"b\" (see standin run --help)"},
    {{"demo", "now"}, "standin: demo: unexpected word \"now\" (see standin demo --help)"},
    {{"play"}, "standin: play: PATH is missing (see standin play --help)"},
    {{"history", "--by", "hour"},
     "standin: history: --by takes day, week, month or year, not \"hour\" (see standin history "
     "--help)"},
    {{"history", "--top", "genres", "3"},
     "standin: history: --top takes tracks, artists, albums, codecs, samplerates or bitdepths, "
     "not \"genres\" (see standin history --help)"},
    {{"history", "--top", "tracks", "0"},
     "standin: history: --top takes a number of rows from 1 to 1000000, not \"0\" (see standin "
     "history --help)"},
    {{"history", "--top", "tracks"},
     "standin: history: --top needs a COUNT (see standin history --help)"},
    {{"history", "--since=2026-02-30"},
     "standin: history: --since takes a date as YYYY-MM-DD, not \"2026-02-30\" (see standin "
     "history --help)"},
    {{"history", "--until", "26-03-01"},
     "standin: history: --until takes a date as YYYY-MM-DD, not \"26-03-01\" (see standin "
     "history --help)"},
    {{"follow", "--save-every", "1.5"},
     "standin: follow: --save-every takes a whole number of seconds from 1 to 31622400, not "
     "\"1.5\" (see standin follow --help)"},
    {{"follow", "--player="},
     "standin: follow: --player: the value is empty (see standin follow --help)"},
    {{"report", "--format", ""},
     "standin: report: --format: the value is empty (see standin report --help)"},
    {{"send", "status", "maybe"},
     "standin: send: ANSWER takes yes or no, not \"maybe\" (see standin send --help)"},
    {{"help", "fly"}, "standin: help: COMMAND is no command: \"fly\" (see standin help --help)"},
};

TEST(command_line, reads_each_line_or_names_its_mistake) {
    // EXPECT rather than ASSERT, so one wrong row does not hide those after it; the two strings
    // printed show which row failed.
    for (const auto& c : read_lines) EXPECT_EQ(reading(c.words), c.reading);
}

}  // namespace
}  // namespace tallyscope::standin
