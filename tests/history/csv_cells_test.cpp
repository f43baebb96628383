// CSV that a spreadsheet opens: a cell of text that it would run as a formula (beginning with =,
// +, -, @, a tab or a carriage return) is written as text, behind an apostrophe inside its quotes;
// other text as it is.

#include <gtest/gtest.h>

#include <string>

#include "history_fixtures.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

struct csv_cell {
    std::string artist;  // as the session's tag gives it
    std::string field;   // as the CSV writes it
};

const csv_cell cells[] = {
    {"=1+1", "\"'=1+1\""},   {"+x", "\"'+x\""},
    {"-2", "\"'-2\""},       {"@SUM(1)", "\"'@SUM(1)\""},
    {"\tTab", "\"'\tTab\""}, {"=A1,B1", "\"'=A1,B1\""},
    {"a=b", "a=b"},          {"Plain", "Plain"},
};

TEST(csv_cells, that_a_spreadsheet_would_run_are_written_as_text) {
    testing::test_folder folder;
    std::string session = "clock 2026-11-28T10:00:00Z\n";
    for (std::size_t i = 0; i < std::size(cells); ++i)
        session += "track t" + std::to_string(i) + " title=T artist=\"" + cells[i].artist +
                   "\" length_seconds=100\n";
    for (std::size_t i = 0; i < std::size(cells); ++i)
        session += "play t" + std::to_string(i) + "\nwait 100\n";
    session += "quit\n";
    const auto profile = (folder / "profile").string();
    ASSERT_NO_FATAL_FAILURE(durability::run_session(profile, folder.path(), "cells", session));
    const auto shown = durability::run_standin(
        {"--profile", profile, "history", "--top", "artists", "10", "--format", "csv"},
        folder.path(), "history");
    ASSERT_EQ(shown.status, 0) << shown.errors;
    for (const auto& cell : cells)
        EXPECT_NE(shown.output.find("," + cell.field + ",1,1,1,100,0:01:40,"), std::string::npos)
            << cell.field << " in\n"
            << shown.output;
}

}  // namespace
}  // namespace tallyscope::testing
