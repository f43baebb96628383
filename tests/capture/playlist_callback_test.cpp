// The playlist callback's mask and the twelve notifications it receives without counting.

#include <gtest/gtest.h>

#include "capture_fixture.h"

namespace tallyscope::testing {
namespace {

struct playlist_callback_test : ::testing::Test {
    capture_fixture f;
};

// Slots 4, 5 and 10, plus the slots 11, 12, 14, 15 and 17 whose handlers count: a host that
// honours the mask would otherwise never call them.
TEST_F(playlist_callback_test, asks_for_every_notification_it_counts) {
    EXPECT_EQ(f.playlist.get_flags(), 187440u);
    EXPECT_EQ(f.playlist.get_flags() & 1072u, 1072u);
}

TEST_F(playlist_callback_test, the_twelve_other_notifications_change_nothing_and_write_nothing) {
    f.tallies.cfg_monitor_events = true;
    const auto before = persisted_values(f.tallies);
    const auto session_before = session_values(f.tallies);
    const std::size_t order[] = {0};
    auto& p = f.playlist;
    p.on_items_added(0, 0, f.items, f.bits);
    p.on_items_reordered(0, order, 1);
    p.on_items_removing(0, f.bits, 2, 1);
    p.on_items_removed(0, f.bits, 2, 1);
    p.on_item_focus_change(0, 0, 1);
    p.on_items_modified(0, f.bits);
    p.on_items_modified_fromplayback(0, f.bits, 1);
    p.on_items_replaced(0, f.bits, f.replacements);
    p.on_item_ensure_visible(0, 3);
    p.on_playlists_removing(f.bits, 2, 1);
    p.on_default_format_changed();
    p.on_playlist_locked(0, true);

    EXPECT_TRUE(changed_variables(before, persisted_values(f.tallies)).empty());
    EXPECT_TRUE(changed_names(session_before, session_values(f.tallies)).empty());
    EXPECT_TRUE(f.take_lines().empty());
}

TEST_F(playlist_callback_test, session_and_total_counts_start_from_their_own_values) {
    f.tallies.cfg_playback_order_changed = 5;
    for (int i = 0; i < 3; ++i) f.playlist.on_playback_order_changed(1);
    EXPECT_EQ(f.tallies.session_playback_order_changed, 3u);
    EXPECT_EQ(f.tallies.cfg_playback_order_changed, 8u);
}

}  // namespace
}  // namespace tallyscope::testing
