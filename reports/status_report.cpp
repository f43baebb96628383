#include "status_report.h"

#include <array>
#include <string_view>

#include "config_object.h"
#include "formatter.h"
#include "report_lines.h"

namespace tallyscope {

namespace {

constexpr std::array<std::string_view, 7> playback_order_texts{
    {"0 default", "1 repeat (playlist)", "2 repeat (track)", "3 random", "4 shuffle (tracks)",
     "5 shuffle (albums)", "6 shuffle (folders)"}};
constexpr std::string_view unknown_order_text = "undetermined";

// One line per state, the whole line chosen by the answer. Each query is made right before its
// line and looks its host service up afresh; a missing service ends the report there.
struct status_row {
    std::string_view when_true;
    std::string_view when_false;
    bool (*ask)(const host_services&);
};

constexpr std::array<status_row, 7> layout{{
    {"cursor follows playback = true", "cursor follows playback = false",
     [](const host_services& h) { return h.host_setting(host_settings::cursor_follows_playback); }},
    {"playback follows cursor = true", "playback follows cursor = false",
     [](const host_services& h) { return h.host_setting(host_settings::playback_follows_cursor); }},
    {"stop after current = true", "stop after current = false",
     [](const host_services& h) { return h.stop_after_current(); }},
    {"playing = true", "playing = false", [](const host_services& h) { return h.is_playing(); }},
    {"paused = true", "paused = false", [](const host_services& h) { return h.is_paused(); }},
    // Paused is asked only when not playing.
    {"stopped = true", "stopped = false",
     [](const host_services& h) { return !h.is_playing() && !h.is_paused(); }},
    {"always on top = true", "always on top = false",
     [](const host_services& h) { return h.host_setting(host_settings::always_on_top); }},
}};

std::string_view playback_order_text(std::size_t index) {
    return index < playback_order_texts.size() ? playback_order_texts[index] : unknown_order_text;
}

}  // namespace

void write_status(const host_services& services) {
    // Asked first, written last.
    const std::string_view order = playback_order_text(services.playback_order());
    for (const status_row& row : layout)
        services.console_print(row.ask(services) ? row.when_true : row.when_false);
    console::formatter(services) << "playback order = " << order;
    services.console_print(closing_line);
}

}  // namespace tallyscope
