/*
 * Turns each media-library notification into two tallies, one for the call and one for the tracks
 * it carried. Each handler passes its own constant library_event to record, which reads the list's
 * count and updates the item tally before it counts the call. The monitor line comes last, and the
 * list is not kept.
 */
#include "library_callback_tallyscope.h"

#include <cstdint>

#include "event_tally.h"

namespace tallyscope {

namespace {

// The items pair has no line of its own, so the monitor shows that a call came but not how many
// tracks it had.
struct library_event {
    event_row calls;
    counter_pair items;
};

constexpr library_event items_added{
    {{&store::session_library_added, &store::cfg_library_added}, "library: on_items_added"},
    {&store::session_library_added_items, &store::cfg_library_added_items}};
constexpr library_event items_removed{
    {{&store::session_library_removed, &store::cfg_library_removed}, "library: on_items_removed"},
    {&store::session_library_removed_items, &store::cfg_library_removed_items}};
constexpr library_event items_modified{
    {{&store::session_library_modified, &store::cfg_library_modified},
     "library: on_items_modified"},
    {&store::session_library_modified_items, &store::cfg_library_modified_items}};

// The item count is the only thing read from the list; an empty list is a call with 0 items.
void record(store& s, const host_services& host, const library_event& event,
            const metadb_handle_list_cref& items) {
    // A call carrying 250 tracks hands 250 to the items pair and is then counted as one call. The
    // cast keeps the low 32 bits of the count.
    add_to_pair(s, event.items, static_cast<std::uint32_t>(items.get_count()));
    record_event(s, host, event.calls);
}

}  // namespace

void library_callback_tallyscope::on_items_added(const metadb_handle_list_cref& items) {
    record(store_, host_, items_added, items);
}

void library_callback_tallyscope::on_items_removed(const metadb_handle_list_cref& items) {
    record(store_, host_, items_removed, items);
}

void library_callback_tallyscope::on_items_modified(const metadb_handle_list_cref& items) {
    record(store_, host_, items_modified, items);
}

}  // namespace tallyscope
