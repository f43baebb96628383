#include "plain_seconds.h"

namespace tallyscope::standin {

namespace {

template <class Tell>
std::uint64_t pass_run(const platform_control::lone_timer_run& run, player& playback, Tell&& tell) {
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
    if (told.size() == 1)
        return pass_run(run, playback, [&notifications, &lone = *told.front()](double position) {
            notifications.tell_time(lone, position);
        });
    return pass_run(run, playback,
                    [&notifications](double position) { notifications.playback_time(position); });
}

}  // namespace tallyscope::standin
