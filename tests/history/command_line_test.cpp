// What `standin history` and `standin report` say to words they cannot take, and to a history or
// a page they cannot use: a message naming what was wrong, and the exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "placeholders.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using durability::run_standin;

// One command line that must fail, with everything it is expected to leave behind: the exit
// status, the exact error text and no output.
struct refused_words {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores. An ending of "_without_profile" also changes the test: the
    // profile is then not created.
    std::string name;
    // Placeholders are filled in here as in the message. A row may begin with an option that
    // stands before the command, such as --no-history.
    std::vector<std::string> words;  // after `standin --profile PROFILE`
    // 2 where the words themselves are refused, 1 where they read well but a file, a folder or the
    // profile they lead to cannot be used.
    int status;
    // PROFILE stands for the profile's path; FOLDER, in words too, for the test's folder.
    std::string message;
    // What the case puts in the test's folder first.
    std::function<void(const fs::path& folder)> prepare = {};
};

// Puts a folder where the history's database file would be, so that the path exists but cannot be
// read as a history.
void history_folder(const fs::path& folder) {
    fs::create_directories(folder / "profile" / "history.sqlite");
}
void page_folder(const fs::path& folder) { fs::create_directory(folder / "page.html"); }
// ASSERT_EQ returns from the function it stands in, so this helper has to return void; a failure
// leaves the helper only and is recorded against the running test.
void page_fifo(const fs::path& folder) {
    ASSERT_EQ(::mkfifo((folder / "page.html").c_str(), 0600), 0);
}
// The link itself is an ordinary one; only by following it does the program learn that the page
// would go to a device.
void link_to_device(const fs::path& folder) {
    fs::create_symlink("/dev/null", folder / "page.html");
}
// The link's target is never created, so page.html exists as a link while following it finds
// nothing.
void dangling_link(const fs::path& folder) {
    fs::create_symlink(folder / "nothing.html", folder / "page.html");
}
// Differs from page_folder in that the folder is reached through a link, which the message has to
// say.
void link_to_folder(const fs::path& folder) {
    fs::create_directory(folder / "pages");
    fs::create_symlink(folder / "pages", folder / "page.html");
}

// gtest finds this through the row's namespace and shows the name when a case fails; without it,
// the row would be printed as raw bytes.
void PrintTo(const refused_words& row, std::ostream* out) { *out << row.name; }

// Messages are compared whole, down to the last line end, so rewording one in the program means
// changing its row here. Among the dates, " 202-01-01", "+202-01-01" and "2024-+3-05" have the ten
// characters and the dashes of a good date: a number parser that skips blanks or takes signs would
// let them through. "2026-02-30" is well formed and fails only because February has no such day.
const refused_words refused[] = {
    {"unknown_period",
     {"history", "--by", "hour"},
     2,
     "standin: history: --by takes day, week, month or year, not \"hour\" (see standin history "
     "--help)\n"},
    {"unknown_ranking",
     {"history", "--top", "genres", "3"},
     2,
     "standin: history: --top takes tracks, artists, albums, codecs, samplerates or bitdepths, "
     "not \"genres\" (see standin history --help)\n"},
    {"no_number",
     {"history", "--top", "tracks", "many"},
     2,
     "standin: history: --top takes a number of rows from 1 to 1000000, not \"many\" (see standin "
     "history --help)\n"},
    {"no_date",
     {"history", "--since", "2026-02-30"},
     2,
     "standin: history: --since takes a date as YYYY-MM-DD, not \"2026-02-30\" (see standin "
     "history --help)\n"},
    {"range_backwards",
     {"history", "--since", "2026-03-02", "--until", "2026-03-01"},
     2,
     "standin: history: --since 2026-03-02 is after --until 2026-03-01 (see standin history "
     "--help)\n"},
    {"missing_value",
     {"history", "--until"},
     2,
     "standin: history: --until needs a DATE (see standin history --help)\n"},
    {"two_tables_as_csv",
     {"history", "--by", "day", "--top", "codecs", "2", "--format", "csv"},
     2,
     "standin: history: --format csv writes one table: give one --by or one --top (see standin "
     "history --help)\n"},
    {"page_and_format",
     {"history", "--html", "x.html", "--format", "json"},
     2,
     "standin: history: --html writes a page: it takes no --format (see standin history --help)\n"},
    {"unknown_option",
     {"history", "--local"},
     2,
     "standin: history: unknown option --local (see standin history --help)\n"},
    {"history_a_folder",
     {"history"},
     1,
     "standin: cannot read the listening history PROFILE/history.sqlite: it is a folder; the next "
     "command that plays keeps it aside and starts a new one\n",
     history_folder},
    {"page_nowhere",
     {"--no-history", "history", "--html", "/nonexistent/page.html"},
     1,
     "standin: could not write the page /nonexistent/page.html: cannot create the temporary "
     "file: No such file or directory\n"},
    {"page_unnamed",
     {"history", "--html", ""},
     2,
     "standin: history: --html: the file name is empty (see standin history --help)\n"},
    {"page_over_a_folder",
     {"--no-history", "history", "--html", "FOLDER/page.html"},
     1,
     "standin: could not write the page FOLDER/page.html: it is a folder, not a file it may "
     "replace\n",
     page_folder},
    {"page_over_a_fifo",
     {"--no-history", "history", "--html", "FOLDER/page.html"},
     1,
     "standin: could not write the page FOLDER/page.html: it is a FIFO, not a file it may "
     "replace\n",
     page_fifo},
    {"page_through_a_link_to_a_device",
     {"--no-history", "history", "--html", "FOLDER/page.html"},
     1,
     "standin: could not write the page FOLDER/page.html: it is a link to a device, not a file it "
     "may "
     "replace\n",
     link_to_device},
    {"page_through_a_link_to_nothing",
     {"--no-history", "history", "--html", "FOLDER/page.html"},
     1,
     "standin: could not write the page FOLDER/page.html: it is a link to nothing\n",
     dangling_link},
    {"page_through_a_link_to_a_folder",
     {"--no-history", "history", "--html", "FOLDER/page.html"},
     1,
     "standin: could not write the page FOLDER/page.html: it is a link to a folder, not a file it "
     "may "
     "replace\n",
     link_to_folder},
    {"date_with_a_blank",
     {"history", "--since", " 202-01-01"},
     2,
     "standin: history: --since takes a date as YYYY-MM-DD, not \" 202-01-01\" (see standin "
     "history --help)\n"},
    {"date_with_a_sign",
     {"history", "--until", "+202-01-01"},
     2,
     "standin: history: --until takes a date as YYYY-MM-DD, not \"+202-01-01\" (see standin "
     "history --help)\n"},
    {"month_with_a_sign",
     {"history", "--since=2024-+3-05"},
     2,
     "standin: history: --since takes a date as YYYY-MM-DD, not \"2024-+3-05\" (see standin "
     "history --help)\n"},
    {"date_too_long",
     {"history", "--since", "2024-03-051"},
     2,
     "standin: history: --since takes a date as YYYY-MM-DD, not \"2024-03-051\" (see standin "
     "history --help)\n"},
    {"limit_without_plays",
     {"history", "--by", "day", "--limit", "3"},
     2,
     "standin: history: --limit goes with --plays (see standin history --help)\n"},
    {"limit_below_nothing",
     {"history", "--plays", "--limit", "-1"},
     2,
     "standin: history: --limit takes a number of rows from 0 to 1000000, not \"-1\" (see "
     "standin history --help)\n"},
    {"filter_of_nothing",
     {"history", "--artist", " "},
     2,
     "standin: history: --artist takes a text to look for, not \" \" (see standin history "
     "--help)\n"},
    {"filter_without_text",
     {"history", "--title"},
     2,
     "standin: history: --title needs a TEXT (see standin history --help)\n"},
    {"export_unnamed",
     {"history", "--export", ""},
     2,
     "standin: history: --export: the file name is empty (see standin history --help)\n"},
    {"export_as_unknown",
     {"history", "--export", "-", "--as", "lastfm"},
     2,
     "standin: history: --as takes listenbrainz, not \"lastfm\" (see standin history "
     "--help)\n"},
    {"as_without_export",
     {"history", "--as", "listenbrainz"},
     2,
     "standin: history: --as goes with --export (see standin history --help)\n"},
    {"export_and_tables",
     {"history", "--export", "-", "--by", "day"},
     2,
     "standin: history: --export writes the plays as listens: it takes no --by, --top, --plays, "
     "--format or --html (see standin history --help)\n"},
    {"export_over_a_folder",
     {"--no-history", "history", "--export", "FOLDER/page.html"},
     1,
     "standin: could not write the listens FOLDER/page.html: it is a folder, not a file it may "
     "replace\n",
     page_folder},
    {"import_and_tables",
     {"history", "--import", "listens.jsonl", "--by", "day"},
     2,
     "standin: history: --import adds the plays of a file to the history: it takes no other "
     "option (see standin history --help)\n"},
    {"import_of_nothing",
     {"history", "--import", "FOLDER/listens.jsonl"},
     1,
     "standin: cannot import FOLDER/listens.jsonl: cannot open it: No such file or directory\n"},
    {"import_of_a_folder",
     {"history", "--import", "FOLDER"},
     1,
     "standin: cannot import FOLDER: it is a folder\n"},
    {"import_into_a_folder",
     {"history", "--import", "FOLDER/listens.jsonl"},
     1,
     "standin: cannot import FOLDER/listens.jsonl: cannot write the listening history "
     "PROFILE/history.sqlite: it is a folder; the next command that plays keeps it aside and "
     "starts a new one; nothing of it was imported\n",
     [](const fs::path& folder) {
         // The file to import has to exist here, or the run would stop at the message of
         // import_of_nothing; with it in place, the unusable history is what fails.
         history_folder(folder);
         std::ofstream(folder / "listens.jsonl") << "\n";
     }},
    {"unknown_report",
     {"report", "Totals"},
     2,
     "standin: report: no report is named Totals (the reports: Session times, Total times, "
     "Session events, Total events, Session averages, Total averages, Session codecs, Total "
     "codecs, Status)\n"},
    {"unknown_format",
     {"report", "--format", "xml"},
     2,
     "standin: report: --format takes text or json, not \"xml\" (see standin report --help)\n"},
    // A look makes no profile; only a command that plays does.
    {"report_without_profile",
     {"report"},
     1,
     "standin: report: there is no profile PROFILE; only a command that plays (run, demo, play, "
     "shell, follow) makes one\n"},
    {"history_without_profile",
     {"history", "--by", "day"},
     1,
     "standin: history: there is no profile PROFILE; only a command that plays (run, demo, play, "
     "shell, follow) makes one\n"},
};

// Holds no state of its own; it only ties the rows of `refused` to the test below.
class refusal : public ::testing::TestWithParam<refused_words> {};

// Builds the folder a row asks for, runs the command and compares status, errors and output. The
// checks are EXPECTs, so one run shows every difference at once.
TEST_P(refusal, names_what_was_wrong) {
    const refused_words& row = GetParam();
    testing::test_folder folder;
    const fs::path profile = folder / "profile";
    // Every case but those named so looks at a profile that is there.
    const bool without_profile = row.name.ends_with("_without_profile");
    // Made before the row's `prepare`, which may then put things inside the profile.
    if (!without_profile) fs::create_directories(profile);
    // Rows that leave `prepare` out hold an empty function, and calling that would throw
    // std::bad_function_call.
    if (row.prepare) row.prepare(folder.path());
    // Words and message pass through the same replacement, so both name the same path: in a test
    // folder /tmp/t, "FOLDER/page.html" becomes "/tmp/t/page.html" in each.
    auto placed = [&](std::string_view text) {
        return with_placeholders(
            text, {{"PROFILE", profile.string()}, {"FOLDER", folder.path().string()}});
    };
    // The profile is given first, ahead of the row's words, because some of those start with a
    // further option and only then name the command.
    std::vector<std::string> arguments{"--profile", profile.string()};
    for (const auto& word : row.words) arguments.push_back(placed(word));
    const auto result = run_standin(arguments, folder.path(), "refused");
    EXPECT_EQ(result.status, row.status);
    const std::string message = placed(row.message);
    EXPECT_EQ(result.errors, message);
    EXPECT_EQ(result.output, "");
    // A refused look must neither make a missing profile nor remove one that is there.
    EXPECT_EQ(fs::exists(profile), !without_profile);
}

// The generator names each case after its row, so a failure reads as, say,
// cases/refusal.no_date/... and a filter can pick it; gtest rejects names that occur twice.
INSTANTIATE_TEST_SUITE_P(cases, refusal, ::testing::ValuesIn(refused),
                         [](const auto& row) { return row.param.name; });

// Reads the bytes as they are. A file that cannot be opened gives an empty text, as an empty file
// does, so a page that was never written fails the comparison of its first bytes and does not
// throw.
std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a page goes that it may go: the file named, or the regular file a link there leads to;
// whatever else is in the folder stays as it was.
struct page_target {
    // Used as the gtest name, under the same rules as the names of refused_words.
    std::string name;
    // Every row must set this, if only to a function that does nothing, as the test calls it
    // without looking.
    std::function<void(const fs::path& folder)> prepare;
    // The file that receives the page.
    std::string written;
    // Files of the folder and their content afterwards, beside the page.
    std::vector<std::pair<std::string, std::string>> kept;
};

void PrintTo(const page_target& row, std::ostream* out) { *out << row.name; }

const page_target page_targets[] = {
    {"new_file", [](const fs::path&) {}, "page.html", {}},
    {"over_an_old_page",
     [](const fs::path& folder) { std::ofstream(folder / "page.html") << "old"; },
     "page.html",
     {}},
    {"beside_a_temporary_file_of_another",
     [](const fs::path& folder) { std::ofstream(folder / "page.html.tmp") << "not ours"; },
     "page.html",
     {{"page.html.tmp", "not ours"}}},
    {"through_a_link_to_a_file",
     [](const fs::path& folder) {
         std::ofstream(folder / "real.html") << "old";
         // A relative target is resolved from the folder the link is in, so this leads to the
         // real.html beside it whatever the working folder is.
         fs::create_symlink("real.html", folder / "page.html");
     },
     "real.html",
     {}},
};

class page_written : public ::testing::TestWithParam<page_target> {};

// Checks the replaced file first, then its neighbours, then leftovers, then the link itself.
TEST_P(page_written, replaces_only_the_file_named) {
    const page_target& row = GetParam();
    testing::test_folder folder;
    fs::create_directory(folder / "profile");  // a look makes no profile
    row.prepare(folder.path());
    const auto result = run_standin({"--profile", (folder / "profile").string(), "--no-history",
                                     "history", "--html", (folder / "page.html").string()},
                                    folder.path(), "page");
    // An ASSERT, since the checks after it mean nothing when no page was written; the program's
    // own errors are shown with the failure.
    ASSERT_EQ(result.status, 0) << result.errors;
    // With 0 as its second argument, rfind tries position 0 alone, so this asks whether the text
    // starts with the doctype.
    EXPECT_EQ(file_text(folder / row.written).rfind("<!DOCTYPE html>", 0), 0u);
    for (const auto& [name, text] : row.kept) EXPECT_EQ(file_text(folder / name), text) << name;
    // No temporary file of the run is left behind.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        // A name the row itself put there is no leftover: "page.html.tmp" is accepted only in the
        // row that lists it under `kept`.
        const bool kept = std::any_of(row.kept.begin(), row.kept.end(),
                                      [&](const auto& file) { return file.first == name; });
        // Looks only at names that begin with the written file's name, where a temporary file
        // beside it would show. With "page.html" written, "page.html.tmp" is examined while
        // "profile" passes at once.
        EXPECT_TRUE(!name.starts_with(row.written) || name == row.written || kept)
            << "left behind: " << name;
    }
    // Renaming a new file over page.html would replace the link and leave real.html old; the link
    // has to survive with the page behind it.
    if (row.written != "page.html") {
        EXPECT_TRUE(fs::is_symlink(folder / "page.html"));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, page_written, ::testing::ValuesIn(page_targets),
                         [](const auto& row) { return row.param.name; });

// The new profile holds no plays, so a successful export is an empty file: "old" must be gone,
// while another's temporary file keeps its text.
TEST(listens_written_to, a_file_as_the_page_is) {
    testing::test_folder folder;
    fs::create_directory(folder / "profile");  // a look makes no profile
    std::ofstream(folder / "listens.jsonl") << "old";
    std::ofstream(folder / "listens.jsonl.tmp") << "not ours";
    const auto result =
        run_standin({"--profile", (folder / "profile").string(), "--no-history", "history",
                     "--export", (folder / "listens.jsonl").string(), "--as", "listenbrainz"},
                    folder.path(), "export");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(file_text(folder / "listens.jsonl"), "");
    EXPECT_EQ(file_text(folder / "listens.jsonl.tmp"), "not ours");
}

// The page must arrive on standard output, and a dash taken for a file name would show as a file
// called "-".
TEST(page_written_to, standard_output_as_a_dash) {
    testing::test_folder folder;
    fs::create_directory(folder / "profile");  // a look makes no profile
    const auto result = run_standin(
        {"--profile", (folder / "profile").string(), "--no-history", "history", "--html", "-"},
        folder.path(), "page");
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_FALSE(fs::exists(folder / "-"));
}

// One value of TZ and what the program says about it on standard error.
struct zone_case {
    std::string name;
    // The value exactly as TZ gets it, a leading colon included.
    std::string tz;
    // What standard error says; empty where the zone is one the C library knows.
    std::string message;
};

void PrintTo(const zone_case& row, std::ostream* out) { *out << row.name; }

// "Europe" exists in the zone database, but as a folder, so finding the path is not enough to know
// a zone. The two rules carry their offsets with them and need no entry there. In such rules the
// sign counts westward: "<+03>-3" is a zone called +03, three hours ahead of UTC, and EST5EDT4 is
// five hours behind, four in summer, from the second Sunday of March to the first of November.
const zone_case zones[] = {
    {"unknown_name", "Mars/Olympus",
     "standin: TZ names the time zone \"Mars/Olympus\", which the system does not know: times "
     "are shown in UTC\n"},
    {"unknown_name_after_a_colon", ":Mars/Olympus",
     "standin: TZ names the time zone \"Mars/Olympus\", which the system does not know: times "
     "are shown in UTC\n"},
    {"folder_of_the_zone_database", "Europe",
     "standin: TZ names the time zone \"Europe\", which the system does not know: times are "
     "shown in UTC\n"},
    {"known_name", "Europe/Berlin", ""},
    {"rule_with_its_own_offsets", "EST5EDT4,M3.2.0,M11.1.0", ""},
    {"rule_with_a_quoted_name", "<+03>-3", ""},
    {"empty", "", ""},
};

// Carries a row of `zones` into the test below.
class zone_told : public ::testing::TestWithParam<zone_case> {};

// A zone the C library does not know is shown by its name while the times are UTC's: the user
// is told so, and the look still shows what it was asked.
TEST_P(zone_told, where_the_system_does_not_know_it) {
    const zone_case& row = GetParam();
    testing::test_folder folder;
    fs::create_directory(folder / "profile");  // a look makes no profile
    const auto result = run_standin(
        {"--profile", (folder / "profile").string(), "history", "--plays", "--format", "json"},
        folder.path(), "zone", {"TZ=" + row.tz});
    // Zero for the unknown zones too: the message is a warning, and the look goes on.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, row.message);
    // starts_with gives a bool, used here as the position to start from: ":Mars/Olympus" is cut
    // from 1 and loses its colon, "Europe/Berlin" is cut from 0 and stays whole. An empty TZ is
    // expected to show as UTC.
    const std::string shown = row.tz.empty() ? "UTC" : row.tz.substr(row.tz.starts_with(':'));
    // The closing quote is part of what is looked for, so "Europe" is not found in
    // "Europe/Berlin".
    EXPECT_NE(result.output.find("\"time_zone\": \"" + shown + "\""), std::string::npos)
        << result.output;
}

INSTANTIATE_TEST_SUITE_P(cases, zone_told, ::testing::ValuesIn(zones),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tallyscope::testing
