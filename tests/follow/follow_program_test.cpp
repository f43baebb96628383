// standin follow and send as programs: their usage errors, a missing bus, the control interface's
// answers, the lines a follower takes from its input, the ways it ends, each of which saves the
// store, the saves in between, and the profile lock.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "follower.h"

namespace tallyscope::testing {
namespace {

using namespace monitor_line;

// One row of the table below. The name becomes the test's suffix; the message is the whole error
// text except its final newline, which the test appends before comparing.
struct usage_case {
    std::string name;
    std::vector<std::string> arguments;  // after the command
    std::string message;
};
void PrintTo(const usage_case& row, std::ostream* os) { *os << row.name; }

// The two refused numbers, 0 and 31622401, lie one step outside either end of the accepted range 1
// to 31622400. Both spellings of an option are covered, `--save-every 0` and `--save-every=soon`,
// and so are a missing value and an empty one, which get different messages.
const usage_case follow_usage_cases[] = {
    {"save_every_zero",
     {"--save-every", "0"},
     "standin: follow: --save-every takes a whole number of seconds from 1 to 31622400, not "
     "\"0\" (see standin follow --help)"},
    {"save_every_not_a_number",
     {"--save-every=soon"},
     "standin: follow: --save-every takes a whole number of seconds from 1 to 31622400, not "
     "\"soon\" (see standin follow --help)"},
    {"save_every_beyond_a_year",
     {"--save-every", "31622401"},
     "standin: follow: --save-every takes a whole number of seconds from 1 to 31622400, not "
     "\"31622401\" (see standin follow --help)"},
    {"save_every_without_seconds",
     {"--save-every"},
     "standin: follow: --save-every needs a SECONDS (see standin follow --help)"},
    {"player_without_a_name",
     {"--player"},
     "standin: follow: --player needs a NAME (see standin follow --help)"},
    {"player_with_an_empty_name",
     {"--player="},
     "standin: follow: --player: the value is empty (see standin follow --help)"},
    {"an_unknown_option",
     {"--loud"},
     "standin: follow: unknown option --loud (see standin follow --help)"},
    {"a_word_besides",
     {"mpv"},
     "standin: follow: unexpected word \"mpv\" (see standin follow --help)"},
};

// No bus is needed to refuse a command line.
class follow_usage_test : public ::testing::TestWithParam<usage_case> {
  protected:
    temp_folder folder_;
    // Initialised from folder_, so it has to stay declared after it. The path is only named here
    // and nothing creates it, which lets the test see whether the program did.
    std::filesystem::path profile_ = folder_ / "profile";
};

// Exit status 2 marks a refused command line. The profile folder must still be missing afterwards,
// which shows that the arguments are checked before a store is set up.
TEST_P(follow_usage_test, is_refused_before_anything_runs) {
    // --profile comes before the command word and the row's arguments go after it, because they
    // belong to follow.
    std::vector<std::string> command = {TALLYSCOPE_STANDIN, "--profile", profile_.string(),
                                        "follow"};
    command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto result = run_command(command);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, GetParam().message + "\n");
    EXPECT_FALSE(std::filesystem::exists(profile_));
}

INSTANTIATE_TEST_SUITE_P(cases, follow_usage_test, ::testing::ValuesIn(follow_usage_cases),
                         case_name{});

TEST(follow_without_a_bus, follow_and_send_say_so_and_fail) {
    // The last argument, 1, replaces an address that is already set, so that the programs started
    // below look for a bus at a path where there is none and not on the session bus of whoever
    // runs the tests.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    temp_folder folder;
    const auto follow =
        run_command({TALLYSCOPE_STANDIN, "--profile", (folder / "p").string(), "follow"});
    EXPECT_EQ(follow.status, 1);
    // Only the beginning is compared, since what follows the colon is the reason for the failed
    // connection and may differ between systems.
    EXPECT_TRUE(follow.errors.starts_with("standin: follow: cannot connect to the session bus: "))
        << follow.errors;
    const auto sent = run_command({TALLYSCOPE_STANDIN, "send", "Tallyscope to console/Status"});
    EXPECT_EQ(sent.status, 1);
    EXPECT_TRUE(sent.errors.starts_with("standin: send: ")) << sent.errors;
}

// Adds nothing to follow_test; it gives the plain tests a suite of their own, apart from the
// parameterised classes further down that share the same base.
class follow_send_test : public follow_test {};

// start_follower is deliberately not called: the bus is there but nobody owns the name, so this
// message differs from the one for a missing bus.
TEST_F(follow_send_test, without_a_follower_says_that_none_runs) {
    const auto sent = send({"Tallyscope to console/Status"});
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.errors,
              "standin: send: no standin follow runs on the session bus (nothing owns "
              "org.tallyscope.Standin)\n");
}

// Shows how send divides its streams: what the command prints goes to the output, while the box
// with the answer given to it, and the menu, go to the errors.
TEST_F(follow_send_test, runs_menu_commands_and_answers_their_boxes) {
    start_follower();
    const auto status = send({"Tallyscope to console/Status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_TRUE(status.output.starts_with("======== status ========\n")) << status.output;
    // The follower's own console has the lines too.
    EXPECT_TRUE(wait_for_text(folder_ / "console", "======== status ========"));
    // A report by its short name, as `report` takes it.
    EXPECT_EQ(send({"status"}).output, status.output);
    // Report names match whatever their letter case, and a hyphen stands for the space:
    // Total-Times finds "Total times".
    EXPECT_TRUE(send({"Total-Times"}).output.starts_with("======== total times ========\n"));

    // With no ANSWER the box is answered No. Declining is not a failure, so the status stays 0;
    // the reset is carried out only when yes is given, as in the next call.
    const auto refused = send({"Tallyscope to console/Reset/Complete reset"});
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.errors.find("Are you sure to reset completely? Answered No."),
              std::string::npos)
        << refused.errors;
    const auto reset = send({"Tallyscope to console/Reset/Complete reset", "yes"});
    EXPECT_NE(reset.errors.find("Answered Yes."), std::string::npos) << reset.errors;
    EXPECT_EQ(reset.output, "Completely resetted\n");

    // Without arguments send runs no command and lists the follower's menu instead.
    const auto menu = send({});
    EXPECT_EQ(menu.status, 0);
    EXPECT_NE(menu.errors.find("Help\n"), std::string::npos) << menu.errors;
}

// Like usage_case, but with the expected status, and with a message that is only the beginning of
// the error text.
struct send_error_case {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::string message;
};
void PrintTo(const send_error_case& row, std::ostream* os) { *os << row.name; }

// Status 1 is for a well-formed request that failed, such as a menu path that does not exist;
// status 2 is for words send itself cannot accept: an unknown report, a bad answer, one word too
// many.
const send_error_case send_error_cases[] = {
    {"no_such_menu_command", {"Tallyscope to console/Nothing"}, 1, "standin: send: "},
    {"no_such_report",
     {"totals"},
     2,
     "standin: send: no report is named totals (the reports: Session times, Total times, "
     "Session events, Total events, Session averages, Total averages, Session codecs, Total "
     "codecs, Status; or give a menu path below Help)"},
    {"an_answer_that_is_none",
     {"Tallyscope to console/Status", "maybe"},
     2,
     "standin: send: ANSWER takes yes or no, not \"maybe\" (see standin send --help)"},
    {"too_many_words",
     {"a", "yes", "more"},
     2,
     "standin: send: unexpected word \"more\" (see standin send --help)"},
};

// follow_test is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class follow_send_error_test : public follow_test,
                               public ::testing::WithParamInterface<send_error_case> {};

TEST_P(follow_send_error_test, fails_with_a_message_and_the_follower_goes_on) {
    start_follower();
    const auto sent = send(GetParam().arguments);
    EXPECT_EQ(sent.status, GetParam().status);
    EXPECT_TRUE(sent.errors.starts_with(GetParam().message)) << sent.errors;
    // A valid command sent afterwards must succeed, which proves that the failed one neither ended
    // the follower nor left it stuck.
    EXPECT_EQ(send({"Tallyscope to console/Status"}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(cases, follow_send_error_test, ::testing::ValuesIn(send_error_cases),
                         case_name{});

TEST_F(follow_send_test, typed_lines_take_the_menu_and_refuse_playback) {
    // The second argument gives the follower an input that the test can write to; write_line and
    // close_input depend on it.
    start_follower({}, true);
    follower_->write_line("play somewhere.flac");
    EXPECT_TRUE(wait_for_message("standin: play: not taken while following a player"));
    follower_->write_line("menu \"Tallyscope to console/Status\"");
    EXPECT_TRUE(wait_for_text(folder_ / "console", "======== status ========"));
    follower_->write_line("help");
    EXPECT_TRUE(wait_for_message("  answer yes|no"));
    // Looking for an absent line means something only once the help has been printed, hence the
    // wait for another of its lines first.
    EXPECT_EQ(messages().find("  wait SECONDS"), std::string::npos);
}

// A second run of the profile: what its store holds, as a script shows it.
std::string stored_events(const std::filesystem::path& folder,
                          const std::filesystem::path& profile) {
    // The script runs one menu command, so the output returned holds the total events as loaded
    // from the profile. Callers must have ended the follower first, because a profile in use by
    // one standin is refused to another.
    write_file(folder / "events.script", "menu \"Tallyscope to console/Total events\"\n");
    const auto run = run_command({TALLYSCOPE_STANDIN, "--profile", profile.string(), "run",
                                  (folder / "events.script").string()});
    return run.output;
}

// One way to end the follower. 0 can stand for the end of the input because no real signal has
// that number.
struct ending_case {
    std::string name;
    int signal;  // 0: the end of the input
};
void PrintTo(const ending_case& row, std::ostream* os) { *os << row.name; }

const ending_case ending_cases[] = {
    {"sigterm", SIGTERM}, {"sigint", SIGINT}, {"sighup", SIGHUP}, {"end_of_input", 0}};

class follow_ending_test : public follow_test, public ::testing::WithParamInterface<ending_case> {};

// Each ending must be orderly: exit status 0, and a store that a later run can read with the
// played track counted once.
TEST_P(follow_ending_test, saves_the_store) {
    start_follower({}, true);
    play_one_track(start_player("tests"));
    int status = 0;
    if (GetParam().signal == 0) {
        follower_->close_input();
        // If no exit status comes back, -1 takes its place and fails the comparison with 0 below.
        status = follower_->wait_exit().value_or(-1);
    } else {
        status = end_follower(GetParam().signal);
    }
    EXPECT_EQ(status, 0) << messages();
    const std::string events = stored_events(folder_.path(), profile());
    EXPECT_NE(events.find("on_playback_new_track: 1\n"), std::string::npos) << events;
    // Playback stopped as the host shut down.
    EXPECT_NE(events.find("----------3 shuting down: 1\n"), std::string::npos) << events;
}

INSTANTIATE_TEST_SUITE_P(cases, follow_ending_test, ::testing::ValuesIn(ending_cases), case_name{});

// Saves come every second and the test waits 1.5 seconds after the track, so at least one save
// should fall in between, with about half a second to spare. SIGKILL cannot be caught, which rules
// out a save on the way out.
TEST_F(follow_send_test, saves_every_few_seconds_while_it_runs) {
    start_follower({"--save-every", "1"});
    play_one_track(start_player("tests"));
    std::this_thread::sleep_for(1500ms);
    // Killed, it saves nothing more: what is stored is what a save in between wrote.
    end_follower(SIGKILL);
    const std::string events = stored_events(folder_.path(), profile());
    EXPECT_NE(events.find("on_playback_new_track: 1\n"), std::string::npos) << events;
}

// Losing the bus is an error, so the status is 1 and not the 0 of a requested ending, yet the
// store is saved all the same. The exit is awaited before the profile is opened again.
TEST_F(follow_send_test, a_bus_that_goes_away_ends_the_follower_with_the_store_saved) {
    start_follower();
    play_one_track(start_player("tests"));
    bus_.end();
    EXPECT_EQ(follower_->wait_exit(), 1);
    EXPECT_NE(messages().find("standin: follow: the session bus failed ("), std::string::npos)
        << messages();
    const std::string events = stored_events(folder_.path(), profile());
    EXPECT_NE(events.find("on_playback_new_track: 1\n"), std::string::npos) << events;
}

// The second follower has a profile of its own, so only the bus name is contested. Failing to get
// it costs a message and the control interface, but not the following.
TEST_F(follow_send_test, a_second_follower_on_the_bus_follows_without_the_interface) {
    start_follower();
    const std::filesystem::path other = folder_ / "other";
    child_process second(
        {TALLYSCOPE_STANDIN, "--profile", (other / "profile").string(), "follow"},
        child_options::to_files(folder_ / "other.console", folder_ / "other.errors"));
    EXPECT_TRUE(wait_for_text(folder_ / "other.errors",
                              "standin: follow: cannot take the name org.tallyscope.Standin on the "
                              "session bus ("));
    EXPECT_TRUE(wait_for_text(folder_ / "other.errors", "standin: follow: waiting for"));
    // send still reaches the first.
    EXPECT_EQ(send({"Tallyscope to console/Status"}).status, 0);
    // This console file belongs to the first follower; the second writes to other.console, so the
    // text shows which of them ran the command.
    EXPECT_TRUE(wait_for_text(folder_ / "console", "======== status ========"));
    EXPECT_EQ(second.end(SIGTERM), 0);
}

// `standin report ARGUMENTS...` on `profile`.
command_result report(const std::filesystem::path& profile,
                      const std::vector<std::string>& arguments) {
    // Builds the command in the order the program reads it: the profile first, then the command
    // word, then the report's own arguments.
    std::vector<std::string> command = {TALLYSCOPE_STANDIN, "--profile", profile.string(),
                                        "report"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command);
}

// The follower holds the profile for the whole test, so report cannot open the store and has to
// get its answers over the bus.
TEST_F(follow_send_test, report_asks_the_follower_that_holds_the_profile) {
    start_follower();
    play_one_track(start_player("tests"));
    // What the follower's module prints now, which a look at the store (nothing saved yet) would
    // not show: the track it plays.
    const auto looked = report(profile(), {"session-codecs", "Status"});
    EXPECT_EQ(looked.status, 0) << looked.errors;
    // Several reports in one call are joined in the order they were named, so the output equals
    // two separate sends put together.
    EXPECT_EQ(looked.output, send({"Tallyscope to console/Session codecs"}).output +
                                 send({"Tallyscope to console/Status"}).output);
    EXPECT_NE(looked.output.find("playing = true"), std::string::npos) << looked.output;
    const auto json = report(profile(), {"--format", "json", "total-events"});
    EXPECT_EQ(json.status, 0) << json.errors;
    EXPECT_NE(json.output.find("\"on_playback_new_track\": 1"), std::string::npos) << json.output;
    // The follower answered without writing the reports itself.
    EXPECT_EQ(console().find("======== total events"), std::string::npos) << console();

    // A follower of another profile, which has no interface: its profile cannot be looked at, and
    // the first follower does not answer for it.
    const std::filesystem::path other = folder_ / "other";
    child_process second(
        {TALLYSCOPE_STANDIN, "--profile", other.string(), "follow"},
        child_options::to_files(folder_ / "other.console", folder_ / "other.errors"));
    // The second follower must hold its profile before report is tried on it; otherwise report
    // could open the free profile and succeed.
    ASSERT_TRUE(wait_for_text(folder_ / "other.errors", "standin: follow: following"));
    const auto refused = report(other, {"status"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "");
    EXPECT_NE(refused.errors.find("is in use by another standin"), std::string::npos)
        << refused.errors;
    EXPECT_EQ(second.end(SIGTERM), 0);
}

// Unlike a follower with another profile, which goes on without the interface, one that wants the
// same profile exits with status 1.
TEST_F(follow_send_test, a_second_follower_of_the_profile_is_refused) {
    start_follower();
    const auto second =
        run_command({TALLYSCOPE_STANDIN, "--profile", profile().string(), "follow"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.errors.find("is in use by another standin"), std::string::npos)
        << second.errors;
}

// One owner of the name and what send makes of it. The output is compared whole, the errors only
// by their beginning.
struct owner_case {
    std::string name;
    bool another_user;  // the owner of the name runs as the user nobody
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string errors;  // their beginning
};
void PrintTo(const owner_case& row, std::ostream* os) { *os << row.name; }

const owner_case owner_cases[] = {
    {"another_users_program_is_not_asked",
     true,
     {"Tallyscope to console/Status"},
     1,
     "",
     "standin: send: org.tallyscope.Standin on the session bus is owned by a program of user id "},
    {"what_the_owner_answers_is_escaped",
     false,
     {"Tallyscope to console/Status"},
     0,
     "\\x1b[2Jcleared\ntxt.\\u202egpj\n",
     "\\x1b]0;a title\\x07\n"},
    {"the_menu_it_answers_is_escaped", false, {}, 0, "", "\\x1b[2Jcleared\ntxt.\\u202egpj\n"},
};

// The name taken by a program that is not this user's follower, or answers what would steer the
// terminal; the bus is open to every user, so that one of another user may connect.
class follow_send_owner_test : public follow_test,
                               public ::testing::WithParamInterface<owner_case> {
  protected:
    follow_send_owner_test() : follow_test(true) {}
};

TEST_P(follow_send_owner_test, send_trusts_only_a_follower_of_this_user) {
    const owner_case& row = GetParam();
    child_options options = child_options::piped();
    if (row.another_user) {
        // Only root can start a program as another user, so without it this row is skipped and not
        // counted as failed.
        if (geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        // The id is copied at once, since getpwnam returns storage that a later call may
        // overwrite.
        options.user = nobody->pw_uid;
    }
    // send must not start until the name is taken, or it would find no owner and report that no
    // follower runs; the program's line "ready" marks that moment.
    options.ready = {readiness::by::line, "ready"};
    child_process impostor({TALLYSCOPE_IMPOSTOR_FOLLOWER}, options);
    const auto sent = send(row.arguments);
    EXPECT_EQ(sent.status, row.status) << sent.errors;
    EXPECT_EQ(sent.output, row.output);
    // The beginning is enough here because the message for another user goes on with a user id
    // that depends on the system.
    EXPECT_TRUE(sent.errors.starts_with(row.errors)) << sent.errors;
}

INSTANTIATE_TEST_SUITE_P(cases, follow_send_owner_test, ::testing::ValuesIn(owner_cases),
                         case_name{});

}  // namespace
}  // namespace tallyscope::testing
