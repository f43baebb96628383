/*
 * Takes profile locks within this one process and checks what a second attempt meets: a refusal
 * that names the holder while the first lock object lives, and success once it is destroyed. The
 * other tests put a stale lock file, an emptied one or a plain file in the way. Scope matters
 * throughout, because destroying a lock object is what frees the profile.
 */
#include "profile_lock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "durable_file.h"
#include "test_folder.h"

#if defined(_WIN32)
#include <process.h>
#define current_process_id _getpid
#else
#include <unistd.h>
#define current_process_id getpid
#endif

namespace tallyscope::standin {
namespace {

namespace fs = std::filesystem;
using testing::test_folder;

std::string lock_file_text(const fs::path& profile) {
    std::ifstream in(profile / profile_lock::file_name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A granted lock is destroyed on leaving the try block, before the fallback text is returned, so
// asking never leaves the profile held.
std::string refusal(const fs::path& profile) {
    try {
        const profile_lock second(profile);
    } catch (const profile_busy& busy) {
        return busy.what();
    }
    return "not refused";
}

TEST(profile_lock, a_held_profile_is_refused_until_its_holder_lets_go) {
    const test_folder folder;
    const fs::path profile = folder / "profile";
    // Held in an optional so that reset() can end the lock in mid-test.
    std::optional<profile_lock> first(std::in_place, profile);
    const std::string us = std::to_string(current_process_id());
    EXPECT_EQ(lock_file_text(profile), us + "\n");
    EXPECT_EQ(refusal(profile), "in use by another standin (process " + us + ")");
    first.reset();
    EXPECT_EQ(refusal(profile), "not refused");
}

TEST(profile_lock, a_lock_file_that_nobody_holds_blocks_nothing) {
    const test_folder folder;
    const fs::path profile = folder / "profile";
    fs::create_directories(profile);
    // Left by a program that was killed, with a longer number than ours.
    std::ofstream(profile / profile_lock::file_name) << "4000000000\n";
    const profile_lock lock(profile);
    // The exact comparison also shows that no digits of the longer old number stay behind ours.
    EXPECT_EQ(lock_file_text(profile), std::to_string(current_process_id()) + "\n");
}

TEST(profile_lock, a_holder_that_left_no_number_is_still_refused) {
    const test_folder folder;
    const profile_lock first(folder.path());
    // Emptied while the lock is held: the refusal must not depend on the file's text, which only
    // adds the process number.
    std::ofstream(folder / std::string(profile_lock::file_name), std::ios::trunc).flush();
    EXPECT_EQ(refusal(folder.path()), "in use by another standin");
}

TEST(profile_lock, a_profile_that_cannot_be_a_folder_cannot_be_locked) {
    const test_folder folder;
    const fs::path profile = folder.write("profile", "a file");
    try {
        const profile_lock lock(profile);
        ADD_FAILURE() << "locked";
    } catch (const file_error& failure) {
        // rfind from position 0 matches only at the start, so this checks the prefix and leaves
        // the rest open.
        EXPECT_EQ(std::string(failure.what()).rfind("cannot create the folder: ", 0), 0u)
            << failure.what();
    }
    EXPECT_TRUE(fs::is_regular_file(profile));
}

}  // namespace
}  // namespace tallyscope::standin
