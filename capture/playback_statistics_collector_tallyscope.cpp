#include "playback_statistics_collector_tallyscope.h"

#include "event_tally.h"

namespace tallyscope {

namespace {

constexpr event_row item_played{{&store::session_item_played, &store::cfg_item_played},
                                "other: on_item_played"};

}  // namespace

// The track is held for the call and not read.
void playback_statistics_collector_tallyscope::on_item_played(metadb_handle* track) {
    const metadb_handle_ptr held(track);
    record_event(store_, host_, item_played);
}

}  // namespace tallyscope
