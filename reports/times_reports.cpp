#include "times_reports.h"

#include <algorithm>
#include <array>

#include "formatter.h"
#include "report_formats.h"
#include "report_lines.h"
#include "windows_version.h"

namespace tallyscope {

namespace {

enum class times_value : std::uint8_t {
    duration,             // the seconds as a duration
    duration_with_share,  // the same, then their share of `whole` in percent
    idle,                 // running minus played seconds, stored, then as a duration
    count,                // the figure in the count format
    per_session,          // the seconds divided by the session count, as a duration
};

struct times_row {
    scoped_text label;
    times_value value;
    scoped_seconds seconds;
    scoped_seconds whole{};
};

constexpr scoped_seconds running{&store::session_total_seconds, &store::cfg_total_seconds};
constexpr scoped_seconds played{&store::session_playback_seconds, &store::cfg_playback_seconds};
constexpr scoped_seconds idle{&store::session_idle_seconds, &store::cfg_idle_seconds};

constexpr std::array<times_row, 6> layout{{
    {{"session time: ", "total time: "}, times_value::duration, running},
    {{"session playback time: ", "total playback time: "},
     times_value::duration_with_share,
     played,
     running},
    {{"session idle time: ", "total idle time: "}, times_value::idle, idle},
    {total_only("on_init: "), times_value::count, {nullptr, &store::cfg_sessions}},
    {total_only("average session time: "), times_value::per_session, running},
    {total_only("average session playback time: "), times_value::per_session, played},
}};

std::uint64_t whole_seconds(const scoped_seconds& seconds, const store& values, scope in) {
    if (in == scope::session) return formats::session_whole_seconds(values.*seconds.session);
    return (values.*seconds.total).get();
}

// Idle time never goes below zero: the running and the played seconds grow from different
// sources (the clock and the playback notifications), so the played ones can get ahead, and a
// negative or wrapped difference would print a meaningless number of days.
void store_idle(store& values, scope in) {
    if (in == scope::session) {
        values.session_idle_seconds =
            std::max(0.0, values.session_total_seconds - values.session_playback_seconds);
    } else {
        const std::uint32_t total = values.cfg_total_seconds;
        const std::uint32_t playback = values.cfg_playback_seconds;
        values.cfg_idle_seconds = total > playback ? total - playback : 0;
    }
}

void write_row(const times_row& row, scope in, store& values, const host_services& services) {
    const std::string_view label = row.label.of(in);
    if (label.empty()) return;
    if (row.value == times_value::idle) store_idle(values, in);
    console::formatter line(services);
    line << label;
    switch (row.value) {
        case times_value::duration:
        case times_value::idle:
            line.add_duration(whole_seconds(row.seconds, values, in));
            break;
        case times_value::duration_with_share: {
            // A zero divisor (before the first tick) prints "nan" or "inf".
            const double share = row.seconds.read(values, in) / row.whole.read(values, in) * 100;
            line.add_duration(whole_seconds(row.seconds, values, in));
            line << " (" << share << "% of total time)";
            break;
        }
        case times_value::count:
            line << (values.*row.seconds.total).get();
            break;
        case times_value::per_session: {
            // The session count is never 0 in use (its default is 1); should it be, divide by 1.
            const std::uint32_t sessions = std::max<std::uint32_t>(values.cfg_sessions, 1);
            line.add_duration((values.*row.seconds.total).get() / sessions);
            break;
        }
    }
}

void write_os_line(const host_services& services) {
    const windows_version os = query_windows_version();
    console::formatter(services) << "OS: " << os.platform << "." << os.major << "." << os.minor
                                 << "." << os.build << " (SP" << os.service_pack_major << "."
                                 << os.service_pack_minor << ")";
}

void write_system(const store& values, const host_services& services) {
    services.console_print("======== system ========");
    if (!values.cfg_version_history.is_empty()) {
        console::formatter(services)
            << "version history: foobar2000 " << values.cfg_version_history.view();
        console::formatter(services)
            << "installed versions: " << values.cfg_installed_versions.get();
    }
    services.console_print(services.is_portable_mode() ? "portable mode = true"
                                                       : "portable mode = false");
    console::formatter(services) << "profile path: " << services.profile_path();
    write_os_line(services);
}

}  // namespace

void write_times(scope in, store& values, const host_services& services) {
    for (const times_row& row : layout) write_row(row, in, values, services);
    if (in == scope::session) {
        services.console_print(closing_line);
        return;
    }
    write_system(values, services);
    services.console_print(closing_line);
    print_reset_line(services, values, times_stamp);
}

}  // namespace tallyscope
