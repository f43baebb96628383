// The journal's writer in the test's own process, with limits of its own: a transaction commits
// once it holds its most rows, without waiting for its second (an hour here), so that the rows
// it keeps stay bounded however fast the plays come; the rows past the last full transaction wait
// for the session to ask, and all of them are kept, in order.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "case_name.h"
#include "history_journal.h"
#include "history_rows.h"
#include "recorded_output.h"
#include "test_folder.h"
#include "track.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct limits_case {
    std::string name;
    std::size_t transaction_rows;
    std::size_t group_rows;
    int plays;
    // The plays committed by full transactions alone.
    int committed;
};

void PrintTo(const limits_case& row, std::ostream* out) { *out << row.name; }

const limits_case limits_cases[] = {
    {"groups_within_a_transaction", 10, 5, 25, 20},
    {"each_row_a_group", 10, 1, 25, 20},
    {"each_row_a_transaction", 1, 1, 7, 7},
};

// The tracks of the history's plays, in the order of their rows; the error in `error`.
std::vector<std::string> played_tracks(const fs::path& history, std::string& error) {
    std::vector<std::string> tracks;
    for (const auto& row :
         durability::query_history(history, "SELECT track FROM play_rows ORDER BY id", error))
        tracks.push_back(row.at("track"));
    return tracks;
}

class journal_writer : public ::testing::TestWithParam<limits_case> {};

TEST_P(journal_writer, commits_each_full_transaction_before_its_second) {
    const limits_case& limits = GetParam();
    test_folder folder;
    const fs::path profile = folder / "profile";
    recorded_output output;
    auto journal = standin::make_history_journal(profile, "play", output,
                                                 {.commit_delay = 1h,
                                                  .group_rows = limits.group_rows,
                                                  .transaction_rows = limits.transaction_rows});
    ASSERT_NE(journal, nullptr);

    std::vector<std::string> expected;
    for (int i = 0; i < limits.plays; ++i) {
        expected.push_back("track " + std::to_string(i));
        const standin::track played(expected.back());
        journal->play_started(played);
        journal->play_finished({.played = played,
                                .start_command = 0,
                                .stop_reason = 0,
                                .played_seconds = 1,
                                .counted = false,
                                .passed_over = 0});
    }

    // The writer commits on its own thread: its full transactions are waited for, not timed.
    std::string error;
    std::vector<std::string> committed;
    for (const auto give_up = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(10ms)) {
        error.clear();
        committed = played_tracks(profile / "history.sqlite", error);
        if (error.empty() && committed.size() >= static_cast<std::size_t>(limits.committed)) break;
    }
    EXPECT_EQ(committed, std::vector(expected.begin(), expected.begin() + limits.committed))
        << error;

    journal->flush();
    EXPECT_FALSE(journal->failed());
    EXPECT_EQ(output.messages, std::vector<std::string>{});
    EXPECT_EQ(played_tracks(profile / "history.sqlite", error), expected) << error;
}

INSTANTIATE_TEST_SUITE_P(cases, journal_writer, ::testing::ValuesIn(limits_cases), case_name{});

}  // namespace
}  // namespace tallyscope::testing
