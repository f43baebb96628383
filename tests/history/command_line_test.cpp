// What `standin history` and `standin report` say to words they cannot take, and to a history or
// a page they cannot use: a message naming what was wrong, and the exit status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using durability::run_standin;

struct refused_words {
    std::string name;
    std::vector<std::string> words;  // after `standin --profile PROFILE`; PROFILE as below
    int status;
    std::string message;  // PROFILE stands for the profile's path
};

void PrintTo(const refused_words& row, std::ostream* out) { *out << row.name; }

const refused_words refused[] = {
    {"unknown_period",
     {"history", "--by", "hour"},
     2,
     "standin: --by takes day, week, month or year, not hour (see standin --help)\n"},
    {"unknown_ranking",
     {"history", "--top", "genres", "3"},
     2,
     "standin: --top takes tracks, artists, albums, codecs, samplerates or bitdepths, not genres "
     "(see standin --help)\n"},
    {"no_number",
     {"history", "--top", "tracks", "many"},
     2,
     "standin: --top takes a number of rows from 1 to 1000000, not many (see standin --help)\n"},
    {"no_date",
     {"history", "--since", "2026-02-30"},
     2,
     "standin: --since takes a date as YYYY-MM-DD, not 2026-02-30 (see standin --help)\n"},
    {"range_backwards",
     {"history", "--since", "2026-03-02", "--until", "2026-03-01"},
     2,
     "standin: --since 2026-03-02 is after --until 2026-03-01 (see standin --help)\n"},
    {"missing_value",
     {"history", "--until"},
     2,
     "standin: --until needs a date (see standin --help)\n"},
    {"two_tables_as_csv",
     {"history", "--by", "day", "--top", "codecs", "2", "--format", "csv"},
     2,
     "standin: --format csv writes one table: give one --by or one --top\n"},
    {"page_and_format",
     {"history", "--html", "x.html", "--format", "json"},
     2,
     "standin: --html writes a page: it takes no --format (see standin --help)\n"},
    {"unknown_option",
     {"history", "--local"},
     2,
     "standin: history: unknown option --local (see standin --help)\n"},
    {"history_a_folder",
     {"history"},
     1,
     "standin: cannot read the listening history PROFILE/history.sqlite: it is a folder; the next "
     "command that plays keeps it aside and starts a new one\n"},
    {"page_nowhere",
     {"--no-history", "history", "--html", "/nonexistent/page.html"},
     1,
     "standin: could not write the page /nonexistent/page.html: cannot create the temporary "
     "file: No such file or directory\n"},
    {"page_over_a_folder",
     {"--no-history", "history", "--html", "PROFILE"},
     1,
     "standin: could not write the page PROFILE: cannot rename the temporary file over the page: "
     "Is a directory\n"},
    {"unknown_report",
     {"report", "Totals"},
     2,
     "standin: report: no report is named Totals (the reports: Session times, Total times, "
     "Session events, Total events, Session averages, Total averages, Session codecs, Total "
     "codecs, Status)\n"},
    {"unknown_format",
     {"report", "--format", "xml"},
     2,
     "standin: --format takes text or json, not xml\n"},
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

class refusal : public ::testing::TestWithParam<refused_words> {};

TEST_P(refusal, names_what_was_wrong) {
    const refused_words& row = GetParam();
    durability::test_folder folder;
    const fs::path profile = folder / "profile";
    // A history that is a folder cannot be read; the other cases have no history at all, and
    // those named so no profile either.
    const bool without_profile = row.name.ends_with("_without_profile");
    if (!without_profile) fs::create_directories(profile);
    if (row.name == "history_a_folder") fs::create_directories(profile / "history.sqlite");
    const auto with_profile = [&](std::string text) {
        for (auto at = text.find("PROFILE"); at != std::string::npos;
             at = text.find("PROFILE", at + profile.string().size()))
            text.replace(at, 7, profile.string());
        return text;
    };
    std::vector<std::string> arguments{"--profile", profile.string()};
    for (const auto& word : row.words) arguments.push_back(with_profile(word));
    const auto result = run_standin(arguments, folder.path(), "refused");
    EXPECT_EQ(result.status, row.status);
    const std::string message = with_profile(row.message);
    EXPECT_EQ(result.errors, message);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(fs::exists(profile), !without_profile);
}

INSTANTIATE_TEST_SUITE_P(cases, refusal, ::testing::ValuesIn(refused),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tallyscope::testing
