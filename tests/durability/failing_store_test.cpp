// A store that cannot be written, read or moved: the old store stays as it was, the host says why,
// and the run's status says that something failed. The disk is a real full one where the test can
// mount a tmpfs of its own; the other failures come from the library failure_shim.c, loaded into
// the program with LD_PRELOAD.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "failing_disk.h"
#include "placeholders.h"
#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

namespace fs = std::filesystem;

struct failed_save {
    std::string name;
    std::vector<std::string> environment;
    std::string reason;
};

void PrintTo(const failed_save& row, std::ostream* out) { *out << row.name; }

class failing_save : public profile_fixture, public ::testing::WithParamInterface<failed_save> {};

TEST_P(failing_save, leaves_the_old_store_says_why_and_fails_the_run) {
    ASSERT_EQ(run("start\n").status, 0);
    const byte_string before = read_bytes(store_);
    ASSERT_EQ(store_fault(before), "");

    const run_result failed = run(counting_session, GetParam().environment);
    EXPECT_EQ(failed.status, 1) << failed.errors;
    EXPECT_NE(failed.errors.find("host: could not save the configuration store " + store_.string() +
                                 ": " + GetParam().reason + "; the old store is left as it was\n"),
              std::string::npos)
        << failed.errors;
    EXPECT_EQ(read_bytes(store_), before);
    // Nothing is left beside it: no temporary file, no store kept aside.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(store_.parent_path()))
        files.push_back(entry.path());
    EXPECT_EQ(files, std::vector<fs::path>{store_});

    // The next session, on a sound disk, starts from the old store and saves a whole new one.
    const run_result next = run(counting_session);
    EXPECT_EQ(next.status, 0) << next.errors;
    const byte_string after = read_bytes(store_);
    EXPECT_EQ(store_fault(after), "");
    EXPECT_EQ(counter(after, sessions_guid), counter(before, sessions_guid) + 1);
}

const failed_save failed_saves[] = {
    {"disk_full_at_the_first_byte", failing_disk("write", ".cfg.tmp"),
     "cannot write the temporary file: No space left on device"},
    {"disk_full_after_1000_bytes", failing_disk("write", ".cfg.tmp", "1000"),
     "cannot write the temporary file: No space left on device"},
    {"flush_fails", failing_disk("fsync", ".cfg.tmp"),
     "cannot flush the temporary file: Input/output error"},
    {"rename_fails", failing_disk("rename", ".cfg.tmp"),
     "cannot rename the temporary file over the store: Input/output error"},
};

INSTANTIATE_TEST_SUITE_P(cases, failing_save, ::testing::ValuesIn(failed_saves),
                         testing::case_name{});

// A save that fails where there is no old store to be left as it was: the message says what is
// there instead.
struct store_at_start {
    std::string name;
    std::function<void(const fs::path& store)> prepare;
    std::string left;  // STORE stands for the store's path
};

void PrintTo(const store_at_start& row, std::ostream* out) { *out << row.name; }

class failing_save_without_old_store : public profile_fixture,
                                       public ::testing::WithParamInterface<store_at_start> {};

TEST_P(failing_save_without_old_store, says_what_is_left) {
    GetParam().prepare(store_);
    const run_result failed = run(counting_session, failing_disk("write", ".cfg.tmp"));
    EXPECT_EQ(failed.status, 1) << failed.errors;
    const std::string left =
        testing::with_placeholders(GetParam().left, {{"STORE", store_.string()}});
    EXPECT_NE(failed.errors.find("host: could not save the configuration store " + store_.string() +
                                 ": cannot write the temporary file: No space left on device; " +
                                 left + "\n"),
              std::string::npos)
        << failed.errors;
    EXPECT_FALSE(fs::exists(fs::symlink_status(store_)));
}

const store_at_start stores_at_start[] = {
    {"none", [](const fs::path&) {}, "there was no store before, and there is none now"},
    {"cut_short_and_kept_aside",
     [](const fs::path& store) {
         fs::create_directories(store.parent_path());
         // One record's head, whose payload of 100 bytes is missing.
         byte_string head(20, 0);
         head[16] = 100;
         write_bytes(store, head);
     },
     "there is no store now: the one found at start is kept aside as STORE.bad-1"},
    {"unreadable_and_kept_aside", [](const fs::path& store) { fs::create_directories(store); },
     "there is no store now: the one found at start is kept aside as STORE.bad-1"},
};

INSTANTIATE_TEST_SUITE_P(cases, failing_save_without_old_store,
                         ::testing::ValuesIn(stores_at_start), testing::case_name{});

// A real full disk: a tmpfs of 64 KiB, mounted in a mount namespace of the test's own, holds the
// profile and is filled to the brim before a session that has to save.
class full_disk : public profile_fixture {};

TEST_F(full_disk, leaves_the_old_store_says_why_and_fails_the_run) {
    const fs::path disk = folder_ / "disk";
    fs::create_directory(disk);
    // The store is copied out of the namespace, whose disk goes with it.
    const std::string script = R"(disk=$1 standin=$2 out=$3
mount -t tmpfs -o size=64k tallyscope "$disk" || exit 99
store="$disk/profile/configuration/foo_tallyscope.dll.cfg"
"$standin" --profile "$disk/profile" run "$out/start.script" 2>/dev/null || exit 98
cp "$store" "$out/before.cfg"
dd if=/dev/zero of="$disk/filler" bs=1024 2>/dev/null
"$standin" --profile "$disk/profile" run "$out/count.script" 2>"$out/full.stderr"
echo $? >"$out/full.status"
cp "$store" "$out/after.cfg"
ls "$disk/profile/configuration" >"$out/listing"
exit 0
)";
    folder_.write("start.script", "start\n");
    folder_.write("count.script", counting_session);
    const std::string command = "unshare --user --map-root-user --mount sh '" +
                                folder_.write("full_disk.sh", script).string() + "' '" +
                                disk.string() + "' '" TALLYSCOPE_STANDIN_PROGRAM "' '" +
                                folder_.path().string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // unshare missing (127), refused (1), or no tmpfs to be mounted in the namespace (99).
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 1 ||
        WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "no mount namespace of the test's own here (unshare --user --mount)";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const byte_string before = read_bytes(folder_ / "before.cfg");
    EXPECT_EQ(store_fault(before), "");
    EXPECT_EQ(read_bytes(folder_ / "after.cfg"), before);
    const byte_string status_text = read_bytes(folder_ / "full.status");
    EXPECT_EQ(std::string(status_text.begin(), status_text.end()), "1\n");
    const byte_string errors = read_bytes(folder_ / "full.stderr");
    EXPECT_NE(std::string(errors.begin(), errors.end())
                  .find("/profile/configuration/foo_tallyscope.dll.cfg: cannot write the temporary "
                        "file: No space left on device; the old store is left as it was\n"),
              std::string::npos);
    const byte_string listing = read_bytes(folder_ / "listing");
    EXPECT_EQ(std::string(listing.begin(), listing.end()), "foo_tallyscope.dll.cfg\n");
}

// A store that the host cannot read at start.
struct unreadable_store {
    std::string name;
    // Turns the whole store at the path into an unreadable one.
    std::function<void(const fs::path& store)> spoil;
    std::vector<std::string> environment;
    // STORE stands for the store's path, STORE_FOLDER for its folder's.
    std::vector<std::string> messages;
    int status;
    bool needs_permissions;  // file permissions, which do not stop root
};

void PrintTo(const unreadable_store& row, std::ostream* out) { *out << row.name; }

std::string with_store(std::string_view text, const fs::path& store) {
    return testing::with_placeholders(
        text, {{"STORE_FOLDER", store.parent_path().string()}, {"STORE", store.string()}});
}

// What stands at `path`, for telling that it was moved and not changed.
std::string what_is_at(const fs::path& path) {
    const auto status = fs::symlink_status(path);
    if (fs::is_symlink(status)) return "a link to " + fs::read_symlink(path).string();
    if (fs::is_directory(status)) {
        std::string listing = "a folder of";
        for (const auto& entry : fs::directory_iterator(path))
            listing += " " + entry.path().filename().string() + "=" +
                       std::to_string(read_bytes(entry.path()).size());
        return listing;
    }
    if (!fs::exists(status)) return "nothing";
    // Read even where a test took the permission away, which stays as it was.
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    const byte_string content = read_bytes(path);
    fs::permissions(path, status.permissions());
    return "a file of " + std::to_string(content.size()) + " bytes, " +
           (store_fault(content).empty() ? "a whole store" : "not a store");
}

// Every counter of `stream` set far beyond what sessions reach, so that a store restored from it
// shows, however little of it was restored.
constexpr std::uint8_t mark = 0x7F;

byte_string marked(byte_string stream) {
    for (std::size_t at = 0; at + 20 <= stream.size();) {
        std::uint32_t size = 0;
        for (std::size_t i = 4; i-- > 0;) size = size << 8 | stream[at + 16 + i];
        if (size == 4) stream[at + 23] = mark;
        at += 20 + size;
    }
    return stream;
}

bool holds_marked_counters(const byte_string& stream) {
    const auto records = split_records(stream);
    return !records || std::any_of(records->begin(), records->end(), [](const record& r) {
        return r.payload.size() == 4 && r.payload[3] == mark;
    });
}

class unreadable : public profile_fixture, public ::testing::WithParamInterface<unreadable_store> {
  protected:
    // A folder made read-only must be writable again for the test folder to go.
    void open_folder_again() {
        std::error_code ignored;
        fs::permissions(store_.parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    void TearDown() override { open_folder_again(); }
};

TEST_P(unreadable, says_why_and_overwrites_nothing) {
    const unreadable_store& row = GetParam();
    if (row.needs_permissions && running_as_root())
        GTEST_SKIP() << "running as root, where file permissions do not keep the host from "
                        "reading or moving a file; the injected refusals cover the same paths";
    ASSERT_EQ(run("start\n").status, 0);
    write_bytes(store_, marked(read_bytes(store_)));
    row.spoil(store_);
    const fs::path aside = store_.string() + ".bad-1";
    const std::string spoilt = what_is_at(store_);

    const run_result result = run(counting_session, row.environment);
    EXPECT_EQ(result.status, row.status) << result.errors;
    for (const auto& message : row.messages)
        EXPECT_NE(result.errors.find(with_store(message, store_) + "\n"), std::string::npos)
            << with_store(message, store_) << "\nnot in\n"
            << result.errors;
    open_folder_again();
    if (row.status == 0) {
        // Kept aside as it was, and a whole new store written at quit, of a session that began
        // from the defaults.
        EXPECT_EQ(what_is_at(aside), spoilt);
        EXPECT_EQ(what_is_at(store_), "a file of 2779 bytes, a whole store");
        EXPECT_FALSE(holds_marked_counters(read_bytes(store_)));
    } else {
        EXPECT_EQ(what_is_at(store_), spoilt);
        EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
    }
}

const unreadable_store unreadable_stores[] = {
    {"a_folder",
     [](const fs::path& store) {
         fs::remove(store);
         fs::create_directory(store);
         write_bytes(store / "notes", byte_string(10, 'x'));
     },
     {},
     {"host: cannot read the configuration store STORE: not a regular file",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     false},
    {"a_link_to_itself",
     [](const fs::path& store) {
         fs::remove(store);
         fs::create_symlink(store.filename(), store);
     },
     {},
     {"host: cannot read the configuration store STORE: Too many levels of symbolic links",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     false},
    {"a_link_that_leads_nowhere",
     [](const fs::path& store) {
         fs::remove(store);
         fs::create_symlink(store.parent_path() / "unmounted" / store.filename(), store);
     },
     {},
     {"host: cannot read the configuration store STORE: it is a link to STORE_FOLDER/unmounted/"
      "foo_tallyscope.dll.cfg, which leads nowhere",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     false},
    {"read_error_at_the_first_byte",
     [](const fs::path&) {},
     failing_disk("read", ".cfg"),
     {"host: cannot read the configuration store STORE: cannot read it: Input/output error",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     false},
    // The module has taken part of the store when the disk fails: it starts again from nothing.
    {"read_error_after_1000_bytes",
     [](const fs::path&) {},
     failing_disk("read", ".cfg", "1000"),
     {"host: cannot read the configuration store STORE: cannot read it: Input/output error",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     false},
    {"refused_by_the_system",
     [](const fs::path&) {},
     failing_disk("fopen", ".cfg"),
     {"host: cannot read the configuration store STORE: cannot open it for reading: Permission "
      "denied",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     false},
    {"refused_and_not_movable",
     [](const fs::path&) {},
     failing_disk("fopen,rename", ".cfg"),
     {"host: cannot read the configuration store STORE: cannot open it for reading: Permission "
      "denied",
      "host: cannot move it aside either (Input/output error); going on with the defaults, and it "
      "will not be overwritten at quit",
      "host: did not save the configuration: the store STORE could not be read or moved aside at "
      "start, and is left as it was"},
     1,
     false},
    {"without_read_permission",
     [](const fs::path& store) { fs::permissions(store, fs::perms::none); },
     {},
     {"host: cannot read the configuration store STORE: cannot open it for reading: Permission "
      "denied",
      "host: kept it aside as STORE.bad-1; going on with the defaults"},
     0,
     true},
    {"in_a_folder_that_cannot_change",
     [](const fs::path& store) {
         fs::permissions(store, fs::perms::none);
         fs::permissions(store.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
     },
     {},
     {"host: cannot move it aside either (Permission denied); going on with the defaults, and it "
      "will not be overwritten at quit",
      "host: did not save the configuration: the store STORE could not be read or moved aside at "
      "start, and is left as it was"},
     1,
     true},
};

INSTANTIATE_TEST_SUITE_P(cases, unreadable, ::testing::ValuesIn(unreadable_stores),
                         testing::case_name{});

}  // namespace
}  // namespace tallyscope::durability
