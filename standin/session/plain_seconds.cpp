#include "plain_seconds.h"

namespace tallyscope::standin {

namespace {

// Each way of telling the time gets a loop of its own, out of line, so that its registers are
// allocated for it alone, and its own copy of `tell`, which no call of the module's can change:
// what it needs after each call is then in a register or in its own frame, not read through the
// notifier again.
template <class Tell>
[[gnu::noinline]] std::uint64_t pass_run(const platform_control::lone_timer_run& run,
                                         player& playback, const Tell tell) {
    return platform_control::pass_lone_timer_run(
        run, [&] { return playback.plain_second_passed(tell); });
}

}  // namespace

std::uint64_t pass_plain_seconds(const operating_system& system, player& playback,
                                 notifier& notifications, std::uint64_t at_most) {
    const platform_control::lone_timer_run run =
        system.plain_seconds_ahead(playback.begin_plain_seconds(at_most));
    if (run.seconds == 0) return 0;
    // The notifier is the player's events: it tells the time as the player's second would. Most
    // modules have one callback that takes it, which is then told directly.
    const auto told = notifications.time_callbacks();
    if (told.size() == 1) return pass_run(run, playback, notifications.teller(*told.front()));
    return pass_run(run, playback,
                    [&notifications](double position) { notifications.playback_time(position); });
}

}  // namespace tallyscope::standin
