// The standin program killed at random moments of a run that saves over and over: every time, the
// store on disk is a whole one, and it is either the store from before the run or one that a save
// of the run wrote; never half of one, never an older one.
//
// The moments are drawn from a seeded generator; the seed is printed, and
// TALLYSCOPE_DURABILITY_SEED=N runs the same moments again.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

// Under Wine each start of the program costs a tenth of a second more: fewer kills there.
#if defined(_WIN32)
constexpr int trials = 40;
#else
constexpr int trials = 200;
#endif
// Kills that all miss the saves would prove nothing. Where a save is quick (a disk in memory,
// where a sync costs nothing) few random moments fall within one: the kills then go on, up to
// this many, until some have.
constexpr int most_trials = 10 * trials;
// Each run saves at every restart and at its end.
constexpr int restarts = 30;
using testing::killed_status;

std::uint64_t chosen_seed() {
    if (const char* given = std::getenv("TALLYSCOPE_DURABILITY_SEED"))
        return std::strtoull(given, nullptr, 10);
    return std::random_device()();
}

class killed_saves : public profile_fixture {
  protected:
    // The store that the k-th save after `first` writes: only the two session counts move.
    static byte_string saved_after(const byte_string& first, std::uint32_t k) {
        const byte_string counted =
            with_counter(first, sessions_guid, counter(first, sessions_guid) + k);
        return with_counter(counted, event_sessions_guid, counter(first, event_sessions_guid) + k);
    }
};

TEST_F(killed_saves, leave_the_old_store_or_a_new_one_never_half_of_one) {
    if (under_valgrind())
        GTEST_SKIP() << "6000 saves under valgrind would take most of an hour, and check the disk, "
                        "not memory";
    ASSERT_EQ(run("start\n").status, 0);
    const byte_string first = read_bytes(store_);
    ASSERT_EQ(store_fault(first), "");
    std::string script = "start\n";
    for (int i = 0; i < restarts; ++i) script += "restart\n";
    const auto arguments = run_arguments(script, "saves");

    // The kills fall anywhere within the time that a whole run takes on this machine: the
    // shortest of a few, for the first run of a program is slower than the rest.
    auto span = microseconds::max();
    for (int i = 0; i < 3; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_EQ(run_standin(arguments, folder_.path(), "saves").status, 0);
        span = std::min(span, std::chrono::duration_cast<microseconds>(
                                  std::chrono::steady_clock::now() - begin));
    }
    const std::uint64_t seed = chosen_seed();
    std::cout << "seed " << seed << " (TALLYSCOPE_DURABILITY_SEED=" << seed
              << " repeats it); kills within " << span.count() << " us of the start\n";
    std::mt19937_64 random(seed);

    const fs::path temporary = store_.string() + ".tmp";
    const fs::path aside = store_.string() + ".bad-1";
    byte_string before = read_bytes(store_);
    // Kept as text: GCC 12 misreads the inlined three-way comparison of byte vectors at -O3.
    const auto key = [](const byte_string& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    std::set<std::string> seen{key(first), key(before)};
    int changed = 0, finished = 0, within_save = 0;
    int trial = 0;
    for (; trial < trials || ((within_save == 0 || changed == 0) && trial < most_trials); ++trial) {
        const auto delay = microseconds(static_cast<microseconds::rep>(
            random() % static_cast<std::uint64_t>(span.count() + 1)));
        fs::remove(temporary);
        standin_process child(arguments, folder_.path(), "saves");
        std::this_thread::sleep_for(delay);
        child.kill();
        const int status = child.wait();
        const std::string where = "trial " + std::to_string(trial) + ", killed after " +
                                  std::to_string(delay.count()) + " us";
        ASSERT_TRUE(status == killed_status || status == 0)
            << where << ": status " << status << "\n"
            << child.standard_error();
        finished += status == 0;
        within_save += fs::exists(temporary);
        ASSERT_FALSE(fs::exists(aside)) << where << ": the store could not be restored\n"
                                        << child.standard_error();

        const byte_string after = read_bytes(store_);
        ASSERT_EQ(store_fault(after), "") << where;
        if (after != before) {
            ASSERT_FALSE(seen.contains(key(after))) << where << ": an older store came back";
            const std::uint32_t saved =
                counter(after, sessions_guid) - counter(first, sessions_guid);
            const std::uint32_t earlier =
                counter(before, sessions_guid) - counter(first, sessions_guid);
            ASSERT_GT(saved, earlier) << where;
            ASSERT_LE(saved, earlier + restarts + 1) << where;
            ASSERT_EQ(after, saved_after(first, saved)) << where << ": not what a save writes";
            ++changed;
        }
        seen.insert(key(after));
        before = after;
    }
    std::cout << trial << " kills: the store was new after " << changed << ", the old one after "
              << trial - changed << "; " << within_save << " fell within a save, " << finished
              << " runs ended before their kill\n";
    EXPECT_GT(within_save, 0);
    EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace tallyscope::durability
