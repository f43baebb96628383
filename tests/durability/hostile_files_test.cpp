// Files of a profile that are not what the program left there: a lock file or a temporary store
// file that is a link, a FIFO or a folder, a lock file that this user may not write, a store that
// is a link or far larger than memory. Whatever stands there, no file outside the profile
// changes, the store is not lost, and the program never waits for ever.

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "failing_disk.h"
#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

namespace fs = std::filesystem;

// A file outside the profile that a link may lead to.
constexpr std::string_view bystander_text = "someone else's file\n";

byte_string bytes_of(std::string_view text) { return byte_string(text.begin(), text.end()); }

// What stands at a path where the program expects its own regular file, or none.
struct hostile_entry {
    std::string name;
    // Makes it at `at`; `store` and `bystander` are files it may lead to.
    std::function<void(const fs::path& at, const fs::path& store, const fs::path& bystander)> make;
};

void PrintTo(const hostile_entry& row, std::ostream* out) { *out << row.name; }

const hostile_entry link_to_a_file{
    "link_to_a_file", [](const fs::path& at, const fs::path&, const fs::path& bystander) {
        fs::create_symlink(bystander, at);
    }};
const hostile_entry link_to_the_store{
    "link_to_the_store", [](const fs::path& at, const fs::path& store, const fs::path&) {
        fs::create_symlink(store, at);
    }};
const hostile_entry link_to_nowhere{"link_to_nowhere",
                                    [](const fs::path& at, const fs::path&, const fs::path&) {
                                        fs::create_symlink(at.parent_path() / "nowhere", at);
                                    }};
const hostile_entry fifo{"fifo", [](const fs::path& at, const fs::path&, const fs::path&) {
                             ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
                         }};
const hostile_entry folder{"folder", [](const fs::path& at, const fs::path&, const fs::path&) {
                               fs::create_directory(at);
                           }};

class hostile_fixture : public profile_fixture {
  protected:
    // A profile with a whole store, and the file outside it.
    void SetUp() override {
        ASSERT_EQ(run("start\n").status, 0);
        before_ = read_bytes(store_);
        write_bytes(bystander_, bytes_of(bystander_text));
    }
    // What a link, a FIFO or a folder at `at` is, as the test made it.
    static std::string kind_at(const fs::path& at) {
        const auto status = fs::symlink_status(at);
        if (fs::is_symlink(status)) return "a link to " + fs::read_symlink(at).string();
        if (fs::is_fifo(status)) return "a fifo";
        if (fs::is_directory(status)) return "a folder";
        return fs::exists(status) ? "a file" : "nothing";
    }
    void expect_bystander_untouched() const {
        EXPECT_EQ(read_bytes(bystander_), bytes_of(bystander_text));
    }

    const fs::path bystander_ = folder_ / "bystander";
    byte_string before_;
};

// A lock file that is not a regular file: the program refuses the profile and touches nothing.
struct hostile_lock {
    hostile_entry entry;
    std::string reason;  // LOCK stands for the lock file's path
    std::string name;
};

void PrintTo(const hostile_lock& row, std::ostream* out) { *out << row.name; }

class hostile_lock_file : public hostile_fixture,
                          public ::testing::WithParamInterface<hostile_lock> {};

TEST_P(hostile_lock_file, is_refused_and_nothing_outside_changes) {
    const fs::path lock = profile_ / "standin.lock";
    fs::remove(lock);
    GetParam().entry.make(lock, store_, bystander_);
    const std::string made = kind_at(lock);

    const run_result result = run(counting_session);
    EXPECT_EQ(result.status, 1);
    std::string reason = GetParam().reason;
    reason.replace(reason.find("LOCK"), 4, lock.string());
    EXPECT_EQ(result.errors,
              "standin: cannot lock the profile " + profile_.string() + ": " + reason + "\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(read_bytes(store_), before_);
    expect_bystander_untouched();
    EXPECT_EQ(kind_at(lock), made);
}

const hostile_lock hostile_locks[] = {
    {link_to_a_file, "LOCK is a link; the lock file must be a regular file", "link_to_a_file"},
    {link_to_the_store, "LOCK is a link; the lock file must be a regular file",
     "link_to_the_store"},
    {link_to_nowhere, "LOCK is a link; the lock file must be a regular file", "link_to_nowhere"},
    {fifo, "LOCK is not a regular file; the lock file must be one", "fifo"},
    {folder, "cannot open LOCK: Is a directory", "folder"},
};

INSTANTIATE_TEST_SUITE_P(cases, hostile_lock_file, ::testing::ValuesIn(hostile_locks),
                         testing::case_name{});

// A lock file left by a program of another user, which this user may read but not write: a lock
// needs no more, so the profile is taken, and the file keeps the other's number.
struct unwritable_lock {
    std::string name;
    std::vector<std::string> environment;
    bool needs_permissions;  // file permissions, which do not stop root
};

void PrintTo(const unwritable_lock& row, std::ostream* out) { *out << row.name; }

class unwritable_lock_file : public hostile_fixture,
                             public ::testing::WithParamInterface<unwritable_lock> {};

TEST_P(unwritable_lock_file, still_locks_the_profile) {
    if (GetParam().needs_permissions && running_as_root())
        GTEST_SKIP() << "running as root, whom file permissions do not stop; the injected "
                        "refusal covers the same path";
    const fs::path lock = profile_ / "standin.lock";
    write_bytes(lock, bytes_of("42\n"));
    fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const run_result result = run(counting_session, GetParam().environment);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors.find("standin:"), std::string::npos) << result.errors;
    EXPECT_EQ(counter(read_bytes(store_), sessions_guid), counter(before_, sessions_guid) + 1);
    EXPECT_EQ(read_bytes(lock), bytes_of("42\n"));
}

const unwritable_lock unwritable_locks[] = {
    {"refused_by_the_system", failing_disk("open", "standin.lock"), false},
    {"read_only", {}, true},
};

INSTANTIATE_TEST_SUITE_P(cases, unwritable_lock_file, ::testing::ValuesIn(unwritable_locks),
                         testing::case_name{});

// A temporary store file that an earlier run left behind, as whatever: the save makes a new one
// of its own, so the store comes out a whole regular file and nothing it led to changes.
class leftover_temporary_file : public hostile_fixture,
                                public ::testing::WithParamInterface<hostile_entry> {};

TEST_P(leftover_temporary_file, is_replaced_by_a_new_one) {
    const fs::path temporary = store_.string() + ".tmp";
    GetParam().make(temporary, store_, bystander_);

    const run_result result = run(counting_session);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(kind_at(store_), "a file");
    const byte_string after = read_bytes(store_);
    EXPECT_EQ(store_fault(after), "");
    EXPECT_EQ(counter(after, sessions_guid), counter(before_, sessions_guid) + 1);
    EXPECT_EQ(kind_at(temporary), "nothing");
    expect_bystander_untouched();
}

INSTANTIATE_TEST_SUITE_P(cases, leftover_temporary_file,
                         ::testing::Values(link_to_a_file, link_to_the_store, link_to_nowhere,
                                           fifo),
                         testing::case_name{});

// A store that is a link to a readable store, kept elsewhere: it is read through the link and
// saved through it, the new store beside the one it leads to, so that the link stays a link.
TEST_F(hostile_fixture, a_store_that_is_a_link_is_saved_through_it) {
    const fs::path elsewhere = folder_ / "elsewhere" / "tallies.cfg";
    fs::create_directory(elsewhere.parent_path());
    fs::rename(store_, elsewhere);
    fs::create_symlink(elsewhere, store_);

    const run_result result = run(counting_session);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(kind_at(store_), "a link to " + elsewhere.string());
    const byte_string after = read_bytes(elsewhere);
    EXPECT_EQ(store_fault(after), "");
    EXPECT_EQ(counter(after, sessions_guid), counter(before_, sessions_guid) + 1);
    EXPECT_EQ(kind_at(store_.string() + ".tmp"), "nothing");
    EXPECT_EQ(kind_at(elsewhere.string() + ".tmp"), "nothing");
}

// A store that is a link to a drive that is not there, twice: each link is kept aside as it is,
// under a name of its own, however the first one kept aside leads nowhere too.
TEST_F(hostile_fixture, links_that_lead_nowhere_are_each_kept_aside) {
    const fs::path unmounted = folder_ / "unmounted";
    for (const std::string n : {"1", "2"}) {
        fs::remove(store_);
        fs::create_symlink(unmounted / ("tallies-" + n + ".cfg"), store_);
        const run_result result = run(counting_session);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_NE(result.errors.find("host: kept it aside as " + store_.string() + ".bad-" + n +
                                     "; going on with the defaults\n"),
                  std::string::npos)
            << result.errors;
    }
    EXPECT_EQ(kind_at(store_.string() + ".bad-1"),
              "a link to " + (unmounted / "tallies-1.cfg").string());
    EXPECT_EQ(kind_at(store_.string() + ".bad-2"),
              "a link to " + (unmounted / "tallies-2.cfg").string());
    EXPECT_EQ(kind_at(store_), "a file");
}

// A store far larger than memory (a sparse file of 1 TiB: the whole store, then records of a
// variable the module does not know, each of 4 GiB): the host hands it over as it reads it, the
// module skips what it does not know, and the session goes on from the tallies in it.
TEST_F(hostile_fixture, a_store_larger_than_memory_is_read_as_a_stream) {
    constexpr std::uint64_t unknown_size = 0xFFFFFFFF;
    constexpr std::uint64_t unknown_records = 256;
    {
        std::fstream out(store_, std::ios::binary | std::ios::in | std::ios::out);
        for (std::uint64_t n = 0; n < unknown_records; ++n) {
            char head[20] = {'u', 'n', 'k', 'n', 'o', 'w', 'n'};
            for (int i = 16; i < 20; ++i) head[i] = static_cast<char>(0xFF);
            out.seekp(static_cast<std::streamoff>(before_.size() + n * (20 + unknown_size)));
            out.write(head, sizeof head);
        }
        out.seekp(static_cast<std::streamoff>(before_.size() +
                                              unknown_records * (20 + unknown_size) - 1));
        out.put('\0');
        if (!out) GTEST_SKIP() << "no sparse file of 1 TiB on this file system";
    }
    ASSERT_EQ(fs::file_size(store_), before_.size() + unknown_records * (20 + unknown_size));

    const run_result result = run(counting_session);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors.find("host: cannot"), std::string::npos) << result.errors;
    const byte_string after = read_bytes(store_);
    EXPECT_EQ(store_fault(after), "");
    EXPECT_EQ(counter(after, sessions_guid), counter(before_, sessions_guid) + 1);
}

}  // namespace
}  // namespace tallyscope::durability
