// `standin history` on a history that another program may have written or may be writing: odd
// ids, values no standin writes, schema versions it does not know, companions that are no files,
// a folder it may not write. A look reads and changes nothing on disk, not even a time of change;
// what it cannot read it says, with the exit status 1.

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "failing_disk.h"
#include "history_fixtures.h"
#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

namespace fs = std::filesystem;

// The views a look gives, in each format: every one of them is compared.
const std::vector<std::string> views[] = {
    {"history"},
    {"history", "--by", "day", "--format", "csv"},
    {"history", "--by", "year", "--format", "json"},
    {"history", "--top", "tracks", "9", "--format", "csv"},
    {"history", "--top", "artists", "9", "--by", "week"},
    {"history", "--plays", "--limit", "0", "--format", "csv"},
    // Counted in the reading that measures the list, and said after it.
    {"history", "--plays", "--limit", "0"},
    {"history", "--export", "-"},
};

std::vector<std::string> look_words(const fs::path& profile, const std::vector<std::string>& view) {
    std::vector<std::string> words{"--profile", profile.string()};
    words.insert(words.end(), view.begin(), view.end());
    return words;
}

class history_look : public profile_fixture {
  protected:
    fs::path history() const { return profile_ / "history.sqlite"; }
    run_result look(const std::vector<std::string>& view,
                    const std::vector<std::string>& environment = {}) const {
        return run_standin(look_words(profile_, view), folder_.path(), "look", environment);
    }
};

// A history changed after it was made; the looks then show what they showed before, and say
// what they leave out.
struct changed_history {
    std::string name;
    std::string sql;
    // What the looks say on standard error (PROFILE for the profile's folder), and their status.
    std::string message;
    int status;
};

void PrintTo(const changed_history& row, std::ostream* out) { *out << row.name; }

const changed_history changed_histories[] = {
    // Ids at the ends of the 64-bit range, of tracks that nothing plays: nothing is sized or
    // indexed by them.
    {"odd_track_ids",
     "INSERT INTO tracks (id, key) VALUES (-1, 'low'), (9223372036854775807, 'high'), "
     "(-9223372036854775808, 'lowest'); "
     "INSERT INTO track_paths (id, track_id, path) VALUES (-1, -1, 'low'), "
     "(9223372036854775807, 9223372036854775807, 'high'), "
     "(-9223372036854775808, -9223372036854775808, 'lowest');",
     "", 0},
    {"plays_of_missing_tracks", "UPDATE plays SET track_id = 9223372036854775807 WHERE id = 99;",
     "", 0},
    {"values_no_standin_writes",
     "INSERT INTO plays (started_utc, played_seconds, counted, stop_reason, start_command, "
     "track_id, program_command) VALUES "
     "(1767225600, 1e300, 1, 'eof', 'play', 1, 'run'), "
     "(1767225600, -1000000, 1, 'eof', 'play', 1, 'run'), "
     "(9223372036854775807, 1, 1, 'eof', 'play', 1, 'run'), "
     "(-9223372036854775808, 1, 1, 'eof', 'play', 1, 'run'), "
     "(1e300, 1, 1, 'eof', 'play', 1, 'run'), "
     "(9223372036854775807, -1, 1, 'eof', 'play', 1, 'run');",
     "standin: the listening history PROFILE/history.sqlite holds 6 plays (4 with a start time out "
     "of range, 3 with seconds played out of range), which no standin writes: left out of every "
     "view\n",
     1},
};

class changed : public history_look, public ::testing::WithParamInterface<changed_history> {};

TEST_P(changed, shows_in_every_view_what_it_showed_before) {
    const changed_history& row = GetParam();
    make_history(profile_, folder_.path());
    std::vector<run_result> before;
    for (const auto& view : views) before.push_back(look(view));
    ASSERT_EQ(execute_sql(history(), row.sql), "");
    std::string message = row.message;
    if (const auto at = message.find("PROFILE"); at != std::string::npos)
        message.replace(at, 7, profile_.string());
    for (std::size_t i = 0; i < std::size(views); ++i) {
        const auto after = look(views[i]);
        EXPECT_EQ(after.status, row.status) << views[i].back();
        EXPECT_EQ(after.errors, message + before[i].errors) << views[i].back();
        EXPECT_EQ(after.output, before[i].output) << views[i].back();
    }
}

INSTANTIATE_TEST_SUITE_P(cases, changed, ::testing::ValuesIn(changed_histories),
                         testing::case_name{});

// A list of every play (and of every listen) is read once, in the table's order, and written
// newest first from a copy kept aside where the plays were written in time order; else, where it
// would keep too many different sources, or where the copy's temporary file cannot be made, it
// is read again in time order. Each shows what the same list read by way of the start times shows
// (a range that ends before the last day a clock can show).
struct read_once_history {
    std::string name;
    std::string sql;
    // The environment of the list read once.
    std::vector<std::string> environment = {};
};

void PrintTo(const read_once_history& row, std::ostream* out) { *out << row.name; }

const read_once_history read_once_histories[] = {
    {"in_time_order", ""},
    {"written_out_of_time_order", "UPDATE plays SET started_utc = started_utc + 86400 * (id % 3);"},
    {"of_more_sources_than_kept",
     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
     "INSERT INTO plays (started_utc, played_seconds, counted, stop_reason, start_command, "
     "track_id, program_command, source) SELECT 1767225600 + i, 30, i % 2, 'eof', 'play', "
     "(SELECT track_id FROM plays LIMIT 1), 'import', 'kind ' || i FROM n;"},
    {"without_a_temporary_file", "", failing_disk("tmpfile", "")},
};

class read_once : public history_look, public ::testing::WithParamInterface<read_once_history> {};

TEST_P(read_once, shows_what_a_reading_in_time_order_shows) {
    make_history(profile_, folder_.path(), 20);
    // Artists, for the listens and for a filter that half the plays pass.
    ASSERT_EQ(execute_sql(history(), "UPDATE tracks SET artist = 'a' || (id % 2);"), "");
    ASSERT_EQ(execute_sql(history(), GetParam().sql), "");
    const std::vector<std::string> lists[] = {
        {"history", "--plays", "--limit", "0", "--format", "csv"},
        {"history", "--plays", "--limit", "0", "--format", "csv", "--artist", "1"},
        {"history", "--export", "-"},
    };
    for (const auto& list : lists) {
        auto by_time = list;
        by_time.insert(by_time.end(), {"--until", "9999-12-30"});
        const auto once = look(list, GetParam().environment);
        const auto again = look(by_time);
        EXPECT_EQ(once.status, again.status) << list.back();
        EXPECT_EQ(once.errors, again.errors) << list.back();
        EXPECT_EQ(once.output, again.output) << list.back();
        EXPECT_GT(std::count(once.output.begin(), once.output.end(), '\n'), 5) << list.back();
    }
}

INSTANTIATE_TEST_SUITE_P(cases, read_once, ::testing::ValuesIn(read_once_histories),
                         testing::case_name{});

// A history a look cannot read: it says why and what the next play does about it.
struct unreadable_history {
    std::string name;
    std::function<void(const fs::path& file)> spoil;
    std::string reason;
    // Whether the next play keeps it aside.
    bool kept_aside = true;
};

void PrintTo(const unreadable_history& row, std::ostream* out) { *out << row.name; }

void set_version(const fs::path& file, const std::string& version) {
    ASSERT_EQ(execute_sql(file, "PRAGMA user_version = " + version), "");
}

const unreadable_history unreadable_histories[] = {
    {"negative_schema", [](const fs::path& file) { set_version(file, "-9"); },
     "its schema has version -9, which no standin writes"},
    {"later_schema", [](const fs::path& file) { set_version(file, "2147483647"); },
     "its schema has version 2147483647, newer than this standin knows (4)"},
    {"log_a_folder",
     [](const fs::path& file) {
         take_log_in(file);
         fs::create_directory(file.string() + "-wal");
     },
     "its -wal file is a folder"},
    {"log_a_link",
     [](const fs::path& file) {
         take_log_in(file);
         fs::create_symlink("/dev/zero", file.string() + "-wal");
     },
     "its -wal file is a symbolic link, and a database is kept in a file of its own"},
    {"index_a_fifo",
     [](const fs::path& file) {
         take_log_in(file);
         ASSERT_EQ(mkfifo((file.string() + "-shm").c_str(), 0600), 0);
     },
     "its -shm file is not a regular file"},
    // A log whose index is gone: reading it would make one.
    {"log_without_its_index",
     [](const fs::path& file) {
         ASSERT_EQ(execute_sql_and_die(file, "DELETE FROM plays WHERE id = 3"), "");
         fs::remove(file.string() + "-shm");
     },
     "its log (-wal) has no index (-shm) beside it, which a look does not make; the next command "
     "that plays makes it again",
     false},
};

class unreadable : public history_look, public ::testing::WithParamInterface<unreadable_history> {};

TEST_P(unreadable, is_named_and_left_as_it_is) {
    const unreadable_history& row = GetParam();
    make_history(profile_, folder_.path());
    row.spoil(history());
    const folder_state before = state_of(profile_);
    const auto result = look({"history"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "standin: cannot read the listening history " + history().string() +
                                 ": " + row.reason +
                                 (row.kept_aside ? "; the next command that plays keeps it aside "
                                                   "and starts a new one"
                                                 : "") +
                                 "\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(state_of(profile_), before);
}

INSTANTIATE_TEST_SUITE_P(cases, unreadable, ::testing::ValuesIn(unreadable_histories),
                         testing::case_name{});

// How the history stands when a look comes: the looks see what a history of the plays shows, as
// the program left it with `sql` run on it, and change nothing.
struct looked_at {
    std::string name;
    std::string sql;
    // Brings the history of three plays at `file` to how it stands.
    std::function<void(const fs::path& file, const std::string& sql)> prepare;
};

void PrintTo(const looked_at& row, std::ostream* out) { *out << row.name; }

const looked_at looked_at_histories[] = {
    {"as_the_program_left_it", "", [](const fs::path&, const std::string&) {}},
    {"a_file_it_may_not_write", "",
     [](const fs::path& file, const std::string&) {
         fs::permissions(file, fs::perms::owner_read);
     }},
    {"with_rows_in_the_log", "DELETE FROM plays WHERE id = 3",
     [](const fs::path& file, const std::string& sql) {
         ASSERT_EQ(execute_sql_and_die(file, sql), "");
         ASSERT_TRUE(fs::exists(file.string() + "-wal"));
     }},
    // A history of the first schema: the look brings it up to date in memory only.
    {"of_the_first_schema", "",
     [](const fs::path& file, const std::string&) {
         ASSERT_EQ(execute_sql(file,
                               "CREATE TABLE first AS SELECT * FROM play_rows; "
                               "DROP VIEW play_rows; DROP TABLE plays; DROP TABLE tracks; "
                               "DROP TABLE track_paths; "
                               "ALTER TABLE first RENAME TO plays; PRAGMA user_version = 1;"),
                   "");
     }},
};

class looked : public history_look, public ::testing::WithParamInterface<looked_at> {
  protected:
    // The looks at a history of the plays as the program left it with the row's SQL run on it.
    std::vector<run_result> expected_looks() {
        const looked_at& row = GetParam();
        make_history(profile_, folder_.path());
        const fs::path reference = folder_ / "reference";
        fs::copy(profile_, reference, fs::copy_options::recursive);
        if (!row.sql.empty()) {
            EXPECT_EQ(execute_sql(reference / "history.sqlite", row.sql), "");
        }
        std::vector<run_result> expected;
        for (const auto& view : views)
            expected.push_back(run_standin(look_words(reference, view), folder_.path(), "look"));
        row.prepare(history(), row.sql);
        return expected;
    }
};

TEST_P(looked, history_is_read_and_nothing_changes) {
    const auto expected = expected_looks();
    const folder_state before = state_of(profile_);
    for (std::size_t i = 0; i < std::size(views); ++i) {
        const auto result = look(views[i]);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, expected[i].errors) << views[i].back();
        EXPECT_EQ(result.output, expected[i].output) << views[i].back();
        EXPECT_EQ(state_of(profile_), before) << views[i].back();
    }
}

// The profile seen through a read-only mount of its own, as a folder of another user is.
TEST_P(looked, history_in_a_folder_it_may_not_write_is_read) {
    if (under_valgrind()) GTEST_SKIP() << "the look runs in a namespace of its own";
    const auto expected = expected_looks();
    const std::string script = R"(profile=$1 standin=$2 out=$3
mount --bind "$profile" "$profile" && mount -o remount,bind,ro "$profile" || exit 99
touch "$profile/written" 2>/dev/null && exit 98
shift 3
"$standin" --profile "$profile" "$@" >"$out/read-only.stdout" 2>"$out/read-only.stderr"
echo $? >"$out/read-only.status"
exit 0
)";
    const fs::path file = folder_.write("read_only.sh", script);
    for (std::size_t i = 0; i < std::size(views); ++i) {
        std::string command = "unshare --user --map-root-user --mount sh '" + file.string() +
                              "' '" + profile_.string() + "' '" TALLYSCOPE_STANDIN_PROGRAM "' '" +
                              folder_.path().string() + "'";
        for (const auto& word : views[i]) command += " '" + word + "'";
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 99 || WEXITSTATUS(status) == 127 ||
            WEXITSTATUS(status) == 1)
            GTEST_SKIP() << "no mount namespace of the test's own here (unshare --user --mount)";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        auto text = [&](const std::string& name) {
            const byte_string bytes = read_bytes(folder_ / name);
            return std::string(bytes.begin(), bytes.end());
        };
        EXPECT_EQ(text("read-only.status"), "0\n") << text("read-only.stderr");
        EXPECT_EQ(text("read-only.stderr"), expected[i].errors) << views[i].back();
        EXPECT_EQ(text("read-only.stdout"), expected[i].output) << views[i].back();
    }
}

INSTANTIATE_TEST_SUITE_P(cases, looked, ::testing::ValuesIn(looked_at_histories),
                         testing::case_name{});

}  // namespace
}  // namespace tallyscope::durability
