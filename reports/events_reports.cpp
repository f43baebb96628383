/*
 * Prints the counts of player, playlist and library notifications for one scope, followed by their
 * sum. write_events sends each row of layout through write_row, then has sum_of walk the same
 * table again to add up the rows marked as summed. That sum is stored back through events_sum
 * before it is printed, so writing this report changes the store. Labels, counters and the choice
 * of what is summed all sit in the table, and a new notification needs just a new row there.
 */
#include "events_reports.h"

#include <array>
#include <span>

#include "formatter.h"
#include "report_lines.h"

namespace tallyscope {

namespace {

enum class event_value : std::uint8_t {
    banner,   // the text alone, as a plain line
    counter,  // the label and the counter
    items,    // the label, the counter and ")"
    code,     // the label and the text of a last code
    real,     // the label and a last value in the decimal format
};

// The text is held per scope, and an empty one leaves the row out of that scope's report. Which of
// the later fields are set depends on value.
struct events_report_row {
    scoped_text text;
    // The default lets banner build a row from its texts alone.
    event_value value = event_value::banner;
    counter_pair counter{};
    // Whether the counter is a term of the report's sum.
    bool summed = false;
    // Set in code rows only. It is a single pointer, not a pair, because both scopes show the same
    // last code.
    std::uint32_t store::*code = nullptr;
    std::span<const std::string_view> code_texts{};
    // A function rather than a member pointer, so that a field of another type can be widened to
    // double on the way, as the volume row does.
    double (*real)(const store&) = nullptr;
};

// Indexed by the stored code, so the position of a text must equal the number it starts with.
constexpr std::array<std::string_view, 4> stop_reason_texts{
    {"0 user", "1 end of file", "2 starting another", "3 shuting down"}};
// Position equals code here too. The layout has detail rows for 1 to 6 only, so "0 default" can
// appear as the last command but has no count of its own.
constexpr std::array<std::string_view, 7> starting_command_texts{
    {"0 default", "1 play", "2 next", "3 previous", "4 settrack", "5 random", "6 resume"}};
constexpr std::string_view unknown_code_text = "undetermined";

constexpr events_report_row banner(std::string_view session, std::string_view total) {
    return {{session, total}};
}
// A notification counter: printed and summed.
constexpr events_report_row tally(scoped_text label, counter_pair counter) {
    // The final true marks the counter as a term for sum_of.
    return {label, event_value::counter, counter, true};
}
constexpr events_report_row tally(std::string_view label, counter_pair counter) {
    return tally(both(label), counter);
}
// A breakdown by reason or command: printed, not summed.
constexpr events_report_row detail(std::string_view label, counter_pair counter) {
    // Leaves summed false, because the parent notification is already counted. With 5 stops, 3 by
    // the user and 2 at the end of a file, the sum grows by 5, not 10.
    return {both(label), event_value::counter, counter};
}
// Counts items, not notifications, so it stays out of the sum. The label opens a parenthesis that
// write_row closes.
constexpr events_report_row items(std::string_view label, counter_pair counter) {
    return {both(label), event_value::items, counter};
}
constexpr events_report_row code(std::string_view label, std::uint32_t store::*source,
                                 std::span<const std::string_view> texts) {
    return {both(label), event_value::code, {}, false, source, texts};
}
constexpr events_report_row real(std::string_view label, double (*source)(const store&)) {
    return {both(label), event_value::real, {}, false, nullptr, {}, source};
}

// Both reports print the session's last values; there are no persisted ones.
constexpr std::array<events_report_row, 44> layout{{
    banner("-------- playback events --------", "--------- playback events ---------"),
    tally(total_only("on_init: "), {nullptr, &store::cfg_event_sessions}),
    tally("on_playback_new_track: ", TALLYSCOPE_TWINS(new_track)),
    tally("on_playback_stop: ", TALLYSCOPE_TWINS(stop)),
    code("----- last reason: ", &store::last_stop_reason, stop_reason_texts),
    detail("----------0 user: ", TALLYSCOPE_TWINS(stop_user)),
    detail("----------1 end of file: ", TALLYSCOPE_TWINS(stop_eof)),
    detail("----------2 starting another: ", TALLYSCOPE_TWINS(stop_starting_another)),
    detail("----------3 shuting down: ", TALLYSCOPE_TWINS(stop_shutting_down)),
    tally("on_playback_seek: ", TALLYSCOPE_TWINS(seek)),
    real("----- last seek time: ", [](const store& v) { return v.last_seek_time; }),
    tally("on_playback_pause: ", TALLYSCOPE_TWINS(pause)),
    tally("on_playback_starting: ", TALLYSCOPE_TWINS(starting)),
    code("----- last command: ", &store::last_starting_command, starting_command_texts),
    detail("-----------1 play: ", TALLYSCOPE_TWINS(starting_play)),
    detail("-----------2 next: ", TALLYSCOPE_TWINS(starting_next)),
    detail("-----------3 previous: ", TALLYSCOPE_TWINS(starting_previous)),
    detail("-----------4 settrack: ", TALLYSCOPE_TWINS(starting_settrack)),
    detail("-----------5 random: ", TALLYSCOPE_TWINS(starting_random)),
    detail("-----------6 resume: ", TALLYSCOPE_TWINS(starting_resume)),
    tally("on_playback_edited: ", TALLYSCOPE_TWINS(edited)),
    tally("on_playback_dynamic_info: ", TALLYSCOPE_TWINS(dynamic_info)),
    tally("on_playback_dynamic_info_track: ", TALLYSCOPE_TWINS(dynamic_info_track)),
    real("on_playback_time: ", [](const store& v) { return v.last_playback_time; }),
    tally("on_volume_change: ", TALLYSCOPE_TWINS(volume_change)),
    real("----- volume: ", [](const store& v) { return double{v.last_volume}; }),
    banner("-------- playlist events ---------", "--------- playlist events ---------"),
    tally("on_items_selection_change: ", TALLYSCOPE_TWINS(selection_change)),
    tally("on_playlist_activate: ", TALLYSCOPE_TWINS(playlist_activate)),
    tally("on_playlist_created: ", TALLYSCOPE_TWINS(playlist_created)),
    tally("on_playlist_renamed: ", TALLYSCOPE_TWINS(playlist_renamed)),
    tally("on_playlists_removed: ", TALLYSCOPE_TWINS(playlists_removed)),
    tally("on_playlists_reorder: ", TALLYSCOPE_TWINS(playlists_reorder)),
    banner("-------- library events ---------", "-------- library events ---------"),
    tally("on_items_added: ", TALLYSCOPE_TWINS(library_added)),
    items("(items added: ", TALLYSCOPE_TWINS(library_added_items)),
    tally("on_items_removed: ", TALLYSCOPE_TWINS(library_removed)),
    items("(items removed: ", TALLYSCOPE_TWINS(library_removed_items)),
    tally("on_items_modified: ", TALLYSCOPE_TWINS(library_modified)),
    items("(items modified: ", TALLYSCOPE_TWINS(library_modified_items)),
    banner("-------- other events ---------", "--------- other events ---------"),
    tally("on_item_played: ", TALLYSCOPE_TWINS(item_played)),
    tally("on_playback_order_changed: ", TALLYSCOPE_TWINS(playback_order_changed)),
}};

// Where write_events stores the sum, one field for each scope.
constexpr counter_pair events_sum{&store::session_events_sum, &store::cfg_events_sum};
constexpr scoped_text sum_label{"--------- [session events sum: ", "--------- [total events sum: "};
constexpr scoped_text sum_end{"] --------", "] ---------"};

std::string_view code_text(const events_report_row& row, const store& values) {
    const std::uint32_t code = values.*row.code;
    // A code past the end of its table falls back to the unknown text: 4 is "4 settrack" among the
    // starting commands but "undetermined" among the four stop reasons.
    return code < row.code_texts.size() ? row.code_texts[code] : unknown_code_text;
}

void write_row(const events_report_row& row, scope in, const store& values,
               const host_services& services) {
    const std::string_view text = row.text.of(in);
    // Must come before any counter is read: the on_init row has a null session counter.
    if (text.empty()) return;
    if (row.value == event_value::banner) {
        services.console_print(text);
        return;
    }
    // Prints the finished line when it is destroyed at the end of the function.
    console::formatter line(services);
    line << text;
    switch (row.value) {
        case event_value::banner:
            break;
        case event_value::counter:
            line << row.counter.read(values, in);
            break;
        case event_value::items:
            line << row.counter.read(values, in) << ")";
            break;
        case event_value::code:
            // The scope plays no part here or in the real case, as neither source comes in a
            // session and total pair.
            line << code_text(row, values);
            break;
        case event_value::real:
            line << row.real(values);
            break;
    }
}

// The notification counters of the scope, added with wrap-around.
std::uint32_t sum_of(scope in, const store& values) {
    // Unsigned addition wraps without error: 4294967295 plus 2 gives 1. The loop below applies the
    // same empty-text test as write_row, so a row left out of the report is neither read nor
    // summed.
    std::uint32_t sum = 0;
    for (const events_report_row& row : layout)
        if (row.summed && !row.text.of(in).empty()) sum += row.counter.read(values, in);
    return sum;
}

}  // namespace

void write_events(scope in, store& values, const host_services& services) {
    for (const events_report_row& row : layout) write_row(row, in, values, services);
    const std::uint32_t sum = sum_of(in, values);
    // The sum is worked out afresh from the counters and replaces the stored one, so printing the
    // report twice does not count anything twice.
    events_sum.write(values, in, sum);
    console::formatter(services) << sum_label.of(in) << sum << sum_end.of(in);
    // Follows the sum line, which closes the table in both scopes.
    if (in == scope::total) print_reset_line(services, values, events_stamp);
}

}  // namespace tallyscope
