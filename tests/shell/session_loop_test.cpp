// The loop of a real-time session in the test's own process: each signal it takes ends a wait
// as its meaning says, also one that came before the wait began, none is left to act by its
// default once the loop is gone, a failure ends the session as failed, and a source's work runs
// when its descriptor is ready while a ready input ends the wait.

#include "session_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "../support/recorded_output.h"
#include "case_name.h"
#include "host_session.h"
#include "test_folder.h"

namespace tallyscope::standin {
namespace {

class session_loop_test : public ::testing::Test {
  protected:
    session_loop_test() {
        options_.profile_folder = folder_.path() / "profile";
        options_.profile_path = "profile";
    }

    const testing::test_folder folder_;
    host_options options_;
    testing::recorded_output output_;
    host_session session_host_{options_, output_};
};

struct signal_case {
    std::string name;
    int signal;
    bool interrupt_cancels;
    wait_end ended;
    bool ending;
};
void PrintTo(const signal_case& row, std::ostream* os) { *os << row.name; }

const signal_case signal_cases[] = {
    {"sigterm_ends", SIGTERM, true, wait_end::ending, true},
    {"sighup_ends", SIGHUP, true, wait_end::ending, true},
    {"sigint_interrupts_at_a_terminal", SIGINT, true, wait_end::interrupted, false},
    {"sigint_ends_elsewhere", SIGINT, false, wait_end::ending, true},
    {"sigwinch_tells_of_a_resize", SIGWINCH, true, wait_end::resized, false},
};

class session_loop_signal_test : public session_loop_test,
                                 public ::testing::WithParamInterface<signal_case> {};

TEST_P(session_loop_signal_test, ends_the_wait_as_the_signal_means) {
    const signal_case& row = GetParam();
    {
        session_loop loop(session_host_, row.interrupt_cancels);
        // Sent before the wait begins, it is still what ends the wait.
        ASSERT_EQ(raise(row.signal), 0);
        EXPECT_EQ(loop.wait_for_input(-1), row.ended);
        EXPECT_EQ(loop.ending(), row.ending);
        EXPECT_FALSE(loop.failed());
        // One more, left for the loop's end, which takes it rather than let it kill the process.
        ASSERT_EQ(raise(row.signal), 0);
    }
    sigset_t blocked;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
    EXPECT_FALSE(sigismember(&blocked, row.signal));
}

INSTANTIATE_TEST_SUITE_P(cases, session_loop_signal_test, ::testing::ValuesIn(signal_cases),
                         testing::case_name{});

TEST_F(session_loop_test, a_failure_ends_the_session_as_failed) {
    session_loop loop(session_host_, true);
    loop.end_failed();
    EXPECT_EQ(loop.wait_for_input(-1), wait_end::ending);
    EXPECT_TRUE(loop.ending());
    EXPECT_TRUE(loop.failed());
}

TEST_F(session_loop_test, serves_a_ready_source_and_returns_for_a_ready_input) {
    int source[2];
    int input[2];
    ASSERT_EQ(pipe(source), 0);
    ASSERT_EQ(pipe(input), 0);
    int served = 0;
    {
        session_loop loop(session_host_, true);
        loop.add_source({[&] {
                             return watched_descriptor{source[0], POLLIN};
                         },
                         [] { return -1; },
                         [&] {
                             char byte = 0;
                             if (read(source[0], &byte, 1) == 1) ++served;
                         }});
        ASSERT_EQ(write(source[1], "x", 1), 1);
        EXPECT_EQ(loop.wait_for_input(input[0]), wait_end::idle);
        EXPECT_EQ(served, 1);
        ASSERT_EQ(write(input[1], "y", 1), 1);
        EXPECT_EQ(loop.wait_for_input(input[0]), wait_end::input);
        EXPECT_EQ(served, 1);
    }
    for (const int fd : {source[0], source[1], input[0], input[1]}) close(fd);
}

}  // namespace
}  // namespace tallyscope::standin
