/*
 * Checks how script text becomes commands, first one line at a time and then as a whole script.
 * tokenize_line splits a line into words and reports a quote left open; parse_script returns a
 * list of commands beside a list of errors with line numbers. A command refers to its table row,
 * whose name identifies it, and carries converted arguments and a source line. The parser keeps
 * state from line to line, namely whether a session is running and which tracks are defined, so
 * the order of lines in a test script matters. Starts and a final quit that the script leaves out
 * appear in the command list too.
 */
#include "script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_tokens.h"

namespace tallyscope::standin {
namespace {

// Reduces a script to its command names in order, so that a test can compare the whole sequence,
// inserted starts and quits included, in one expectation.
std::vector<std::string> names_of(const parsed_script& script) {
    std::vector<std::string> names;
    for (const auto& command : script.commands) names.emplace_back(command.row->name);
    return names;
}

struct token_case {
    const char* line;
    std::vector<std::string> words;
};

// Quotes group characters without becoming part of the word, even when they open in the middle of
// it: title="Two Words" comes out as the single word title=Two Words. A # starts a comment outside
// quotes but is plain text inside them. An empty pair of quotes yields an empty word, which
// differs from no word at all. Within quotes a backslash escapes a quote or another backslash, and
// the carriage return of a Windows line ending is dropped.
TEST(script_tokens, splits_words_quotes_and_comments) {
    const token_case cases[] = {
        {"", {}},
        {"   # only a comment", {}},
        {"wait 5", {"wait", "5"}},
        {"  wait\t5  ", {"wait", "5"}},
        {"wait 5 # five seconds", {"wait", "5"}},
        {"menu \"Tallyscope to console/Total times\"",
         {"menu", "Tallyscope to console/Total times"}},
        {"track a title=\"Two Words\" codec=FLAC", {"track", "a", "title=Two Words", "codec=FLAC"}},
        {"host-version \"v1 # not a comment\"", {"host-version", "v1 # not a comment"}},
        {"host-version \"\"", {"host-version", ""}},
        {"host-version \"say \\\"hi\\\" \\\\ back\"", {"host-version", "say \"hi\" \\ back"}},
        {"wait 5\r", {"wait", "5"}},
    };
    for (const auto& c : cases) {
        const auto tokens = tokenize_line(c.line);
        // An empty error text means success; the line is printed on failure because the loop gives
        // the cases no names of their own.
        EXPECT_EQ(tokens.error, "") << c.line;
        EXPECT_EQ(tokens.words, c.words) << c.line;
    }
    EXPECT_EQ(tokenize_line("menu \"open").error, "a quote is not closed");
}

// A command that needs a session gets a start inserted before it when none is running. Here wait
// and menu need one, while clock and answer stand outside a session without causing a start. The
// script ends with the second session still open, so a quit is appended after menu.
TEST(script_parser, starts_a_session_where_one_is_needed_and_quits_at_the_end) {
    const auto script =
        parse_script("clock 2011-03-07T14:05:09Z\nwait 3\nquit\nanswer yes\nmenu\n");
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(names_of(script), (std::vector<std::string>{"clock", "start", "wait", "quit",
                                                          "answer", "start", "menu", "quit"}));
    EXPECT_EQ(script.commands[1].line, 2u);
    EXPECT_EQ(script.commands[5].line, 5u);
}

TEST(script_parser, reads_a_script_with_a_byte_order_mark_as_one_without) {
    // The three bytes are the UTF-8 byte order mark. Were it not skipped, the first word would be
    // the mark joined to wait, which is no known command.
    const auto script = parse_script("\xEF\xBB\xBFwait 3\n");
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().text;
    EXPECT_EQ(names_of(script), (std::vector<std::string>{"start", "wait", "quit"}));
    // Only at the start: elsewhere the mark is part of the word it begins.
    const auto later = parse_script("wait 3\n\xEF\xBB\xBFwait 3\n");
    // This has to stop the test on a mismatch, since front() on an empty list is undefined.
    ASSERT_EQ(later.errors.size(), 1u);
    EXPECT_EQ(later.errors.front().line, 2u);
}

TEST(script_parser, an_explicit_start_and_restart_need_no_implicit_one) {
    const auto script = parse_script("start\nrestart\nquit\nrestart\n");
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(names_of(script),
              (std::vector<std::string>{"start", "restart", "quit", "start", "restart", "quit"}));
}

// Words with a fixed set of choices become their position in the list, counted from 0: next is 2
// among the play commands, eof is 1 among the stop reasons, and always-on-top is 2 among the
// settings. Reading with std::get also checks the stored type, because it throws when the argument
// holds another alternative.
TEST(script_parser, converts_arguments) {
    const auto script = parse_script(
        "track song rating=5 title=\"A B\" empty=\n"
        "play song next\n"
        "play song 4\n"
        "stop eof\n"
        "seek 12.5\n"
        "volume -3.5\n"
        "set always-on-top on\n"
        "clock 2012-02-29T23:59:59Z\n"
        "os 2.10.0.19045 0.0\n"
        "starting 4294967295\n");
    // The streamed text is evaluated only if the assertion fails, so front() is not reached on an
    // empty error list.
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().text;
    const auto& c = script.commands;
    // Argument 0 is the track's name, so the fields begin at 1: rating, then title at 2 and empty
    // at 3.
    const auto& field = std::get<track_field>(c[0].args[2]);
    EXPECT_EQ(field.name, "title");
    EXPECT_EQ(field.value, "A B");
    EXPECT_EQ(std::get<track_field>(c[0].args[3]).value, "");
    EXPECT_EQ(std::get<std::uint64_t>(c[2].args[1]), 2u);  // c[1] is the implicit start
    // The number 4 is accepted in place of its word, settrack, and gives the same kind of value as
    // next does above.
    EXPECT_EQ(std::get<std::uint64_t>(c[3].args[1]), 4u);
    EXPECT_EQ(std::get<std::uint64_t>(c[4].args[0]), 1u);
    EXPECT_DOUBLE_EQ(std::get<double>(c[5].args[0]), 12.5);
    EXPECT_DOUBLE_EQ(std::get<double>(c[6].args[0]), -3.5);
    EXPECT_EQ(std::get<std::uint64_t>(c[7].args[0]), 2u);
    EXPECT_TRUE(std::get<bool>(c[7].args[1]));
    const auto& time = std::get<utc_time>(c[8].args[0]);
    EXPECT_EQ(time.year, 2012);
    EXPECT_EQ(time.day, 29);
    EXPECT_EQ(time.second, 59);
    EXPECT_EQ(std::get<os_build>(c[9].args[0]), (os_build{2, 10, 0, 19045}));
    EXPECT_EQ(std::get<service_pack>(c[9].args[1]), (service_pack{0, 0}));
    // The largest value accepted, 2^32 - 1; the table of malformed lines below has 4294967296
    // refused.
    EXPECT_EQ(std::get<std::uint64_t>(c[10].args[0]), 4294967295u);
}

struct malformed_case {
    const char* line;
    const char* error;
};

// Each line stands after two valid ones (a track and a start), so its error carries line 3.
TEST(script_parser, rejects_malformed_lines_with_their_line_number) {
    // A line yields one message, for the first thing wrong with it. In the clock line with a
    // space, the time splits into two words, and the complaint is about the incomplete 2011-03-07
    // rather than the extra word. Several rows sit just past a limit: 4294967296, play command 7,
    // stop reason 4, service pack 65536, hour 24, and 29 February in 2011, which is no leap year.
    const malformed_case cases[] = {
        {"dance", "unknown command \"dance\""},
        {"Wait 5", "unknown command \"Wait\""},
        {"wait", "wait: expected SECONDS (usage: wait SECONDS)"},
        {"wait 5 6", "wait: unexpected \"6\" (usage: wait SECONDS)"},
        {"wait -1", "wait: SECONDS must be a whole number from 0 to 4294967295, not \"-1\""},
        {"wait 1.5", "wait: SECONDS must be a whole number from 0 to 4294967295, not \"1.5\""},
        {"wait 4294967296",
         "wait: SECONDS must be a whole number from 0 to 4294967295, not \"4294967296\""},
        {"seek -2", "seek: SECONDS must be a number of seconds, 0 or more, not \"-2\""},
        {"seek 1e3", "seek: SECONDS must be a number of seconds, 0 or more, not \"1e3\""},
        {"volume loud", "volume: DB must be a number, not \"loud\""},
        {"volume +-5", "volume: DB must be a number, not \"+-5\""},
        {"menu \"Tallyscope to console", "a quote is not closed"},
        {"menu /Status", "menu: PATH must be menu names below Help joined by /, not \"/Status\""},
        {"menu a//b", "menu: PATH must be menu names below Help joined by /, not \"a//b\""},
        {"from-worker", "from-worker: expected PATH (usage: from-worker PATH)"},
        {"answer maybe", "answer: expected yes or no, not \"maybe\""},
        {"services of", "services: expected on or off, not \"of\""},
        {"set loudness on",
         "set: OPTION must be cursor-follows-playback, playback-follows-cursor, always-on-top or "
         "stop-after-current, not \"loudness\""},
        {"set always-on-top",
         "set: expected on|off (usage: set "
         "cursor-follows-playback|playback-follows-cursor|always-on-top|stop-"
         "after-current on|off)"},
        {"play ghost", "play: no track \"ghost\" is defined on an earlier line"},
        {"queue a ghost", "queue: no track \"ghost\" is defined on an earlier line"},
        {"play a skip",
         "play: COMMAND must be default, play, next, previous, settrack, random or resume (or its "
         "number, 0 to 6), not \"skip\""},
        {"play a 7",
         "play: COMMAND must be default, play, next, previous, settrack, random or resume (or its "
         "number, 0 to 6), not \"7\""},
        {"stop 4",
         "stop: REASON must be user, eof, starting-another or shutting-down (or its number, 0 to "
         "3), not \"4\""},
        {"track b rating",
         "track: FIELD=VALUE must be a field name of letters, digits, _ and spaces between them, "
         "then = and the value, not \"rating\""},
        {"track b =5",
         "track: FIELD=VALUE must be a field name of letters, digits, _ and spaces between them, "
         "then = and the value, not \"=5\""},
        {"track b ra-ting=5",
         "track: FIELD=VALUE must be a field name of letters, digits, _ and spaces between them, "
         "then = and the value, not \"ra-ting=5\""},
        {"track b \" rating=5\"",
         "track: FIELD=VALUE must be a field name of letters, digits, _ and spaces between them, "
         "then = and the value, not \" rating=5\""},
        {"track \"\"", "track: NAME must be a name, not \"\""},
        {"clock 2011-03-07 14:05:09",
         "clock: YYYY-MM-DDTHH:MM:SSZ must be a UTC time such as 2011-03-07T14:05:09Z, not "
         "\"2011-03-07\""},
        {"clock 2011-02-29T00:00:00Z",
         "clock: YYYY-MM-DDTHH:MM:SSZ must be a valid date and time "
         "from the year 1601 on, not \"2011-02-29T00:00:00Z\""},
        {"clock 2011-03-07T24:00:00Z",
         "clock: YYYY-MM-DDTHH:MM:SSZ must be a valid date and time "
         "from the year 1601 on, not \"2011-03-07T24:00:00Z\""},
        {"os 2.6.1 1.0",
         "os: PLATFORM.MAJOR.MINOR.BUILD must be four whole numbers joined by dots, "
         "such as 2.6.1.7601, not \"2.6.1\""},
        {"os 2.6.1.7601.5 1.0",
         "os: PLATFORM.MAJOR.MINOR.BUILD must be four whole numbers joined "
         "by dots, such as 2.6.1.7601, not \"2.6.1.7601.5\""},
        {"os 2.6.1.7601 65536.0",
         "os: SPMAJOR.SPMINOR must be two whole numbers joined by a dot, "
         "such as 1.0, not \"65536.0\""},
        {"os 2.6.1.7601",
         "os: expected SPMAJOR.SPMINOR (usage: os PLATFORM.MAJOR.MINOR.BUILD "
         "SPMAJOR.SPMINOR)"},
        {"start", "start: a session is running already; quit it first"},
        {"truncate-store 10", "truncate-store: only between sessions; quit first"},
        {"library-add many",
         "library-add: N must be a whole number from 0 to 4294967295, not \"many\""},
        {"playlist-rename 0", "playlist-rename: expected NAME (usage: playlist-rename INDEX NAME)"},
    };
    for (const auto& c : cases) {
        // The track gives the play and queue rows a known name, a, to set against ghost. The
        // running session is what makes start and truncate-store fail.
        const auto script = parse_script(std::string("track a\nstart\n") + c.line + "\n");
        // Exactly one error also shows that the two lines before are valid and that a bad line
        // causes no further errors at the end of the script.
        ASSERT_EQ(script.errors.size(), 1u) << c.line;
        EXPECT_EQ(script.errors[0].line, 3u) << c.line;
        EXPECT_EQ(script.errors[0].text, c.error) << c.line;
    }
}

// Unlike wait or menu, quit does not bring a session into being; with none running it is refused.
TEST(script_parser, quit_without_a_session_is_an_error) {
    const auto script = parse_script("quit\n");
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].text, "quit: no session is running");
}

TEST(script_parser, reports_every_bad_line) {
    const auto script = parse_script("wait x\n\n# fine\nwait 1\nfly\n");
    ASSERT_EQ(script.errors.size(), 2u);
    EXPECT_EQ(script.errors[0].line, 1u);
    EXPECT_EQ(script.errors[1].line, 5u);
}

TEST(script_parser, a_track_is_known_only_after_its_definition) {
    EXPECT_EQ(parse_script("play a\ntrack a\n").errors.size(), 1u);
    // Defining a track a second time is allowed, and the name stays usable afterwards.
    EXPECT_TRUE(parse_script("track a\nplay a\ntrack a rating=3\nplay a\n").errors.empty());
}

}  // namespace
}  // namespace tallyscope::standin
