// Two standin programs on one profile: the second is refused while the first runs, and the first
// one's lock goes with it even when it is killed.

#include <chrono>
#include <string>
#include <thread>

#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

namespace fs = std::filesystem;

class two_standins : public profile_fixture {
  protected:
    // Waits until the lock file names `holder`, that is until it holds the profile.
    bool holds_profile(const standin_process& holder) const {
        const std::string number = std::to_string(holder.id()) + "\n";
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < give_up) {
            const byte_string text = read_bytes(profile_ / "standin.lock");
            if (std::string(text.begin(), text.end()) == number) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(two_standins, the_second_is_refused_while_the_first_holds_the_profile) {
    ASSERT_EQ(run("start\n").status, 0);
    const byte_string before = read_bytes(store_);

    // A virtual wait of 136 years, minutes of real time: longer than the test, which ends it.
    standin_process first(run_arguments("wait 4294967295\n", "first"), folder_.path(), "first");
    ASSERT_TRUE(holds_profile(first));

    const run_result second = run("menu \"Tallyscope to console/Status\"\n", {}, "second");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, "standin: the profile " + profile_.string() +
                                 " is in use by another standin (process " +
                                 std::to_string(first.id()) + "); nothing was done\n");
    EXPECT_EQ(second.output, "");
    EXPECT_EQ(read_bytes(store_), before);

    // Killed, the first saves nothing and holds nothing: its lock file, left behind, blocks no one.
    first.kill();
    EXPECT_EQ(first.wait(), 128 + 9);
    EXPECT_TRUE(fs::exists(profile_ / "standin.lock"));
    EXPECT_EQ(read_bytes(store_), before);
    const run_result third = run("start\n", {}, "third");
    EXPECT_EQ(third.status, 0) << third.errors;
    EXPECT_EQ(counter(read_bytes(store_), sessions_guid), counter(before, sessions_guid) + 1);
}

// Two profiles whose configuration folders are one folder through a link share one store: the
// second is refused as well, or one session's tallies would be lost.
TEST_F(two_standins, profiles_that_share_their_configuration_folder_are_one_profile) {
    ASSERT_EQ(run("start\n").status, 0);
    const byte_string before = read_bytes(store_);
    const fs::path other = folder_ / "other";
    fs::create_directory(other);
    std::error_code linked;
    fs::create_directory_symlink(store_.parent_path(), other / "configuration", linked);
    if (linked) GTEST_SKIP() << "no link to a folder can be made here: " << linked.message();

    standin_process first(run_arguments("wait 4294967295\n", "first"), folder_.path(), "first");
    ASSERT_TRUE(holds_profile(first));
    const auto arguments =
        std::vector<std::string>{"--profile", other.string(), "run",
                                 folder_.write("second.script", counting_session).string()};
    const run_result second = run_standin(arguments, folder_.path(), "second");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, "standin: the profile " + other.string() +
                                 " is in use by another standin, whose profile shares the "
                                 "configuration folder " +
                                 store_.parent_path().string() + "; nothing was done\n");
    first.kill();
    first.wait();
    EXPECT_EQ(read_bytes(store_), before);
}

}  // namespace
}  // namespace tallyscope::durability
