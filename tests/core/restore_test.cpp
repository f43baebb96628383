// How a restore reads a stored configuration, including every damaged form it meets.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case_name.h"
#include "records.h"
#include "store.h"

namespace tallyscope::testing {
namespace {

// Objects in one source file are initialised from top to bottom. These GUIDs must stay above
// `sessions_5` and `cases`, which are built from them.
const GUID sessions = catalogue_entry("cfg_sessions").guid;
const GUID tracks = catalogue_entry("cfg_tracks_started").guid;
const GUID monitor = catalogue_entry("cfg_monitor_events").guid;
const GUID last_version = catalogue_entry("cfg_last_version").guid;
const GUID unknown = "{01234567-89AB-CDEF-0123-456789ABCDEF}"_guid;

// `check` runs after a normal end and after a truncation alike, so it describes what the store
// holds in either outcome.
struct restore_case {
    const char* name;
    bytes stream;
    bool truncated;  // the restore ends with exception_io_data_truncation
    std::function<void(const store&)> check;
};

void PrintTo(const restore_case& row, std::ostream* os) { *os << row.name; }

// Every case starts from these values, so that "unchanged" is told apart from "default".
void prepare(store& tallies) {
    // These differ from the defaults, which are 1 for the sessions and off for the monitor. A
    // restore that reset a variable instead of leaving it would be caught.
    tallies.cfg_sessions = 9;
    tallies.cfg_tracks_started = 7;
    tallies.cfg_last_version = "old";
    tallies.cfg_monitor_events = true;
}

void untouched(const store& t) {
    EXPECT_EQ(t.cfg_sessions, 9u);
    EXPECT_EQ(t.cfg_tracks_started, 7u);
    EXPECT_EQ(t.cfg_last_version.get(), "old");
    EXPECT_TRUE(t.cfg_monitor_events);
}

// A complete record of 24 bytes: 16 for the GUID, 4 for the size and 4 for the value. Placed after
// a damaged or unknown record, it shows that reading resumed at the right byte.
const auto sessions_5 = record(sessions, u32_payload(5));

// Where a stream ends decides the outcome. Three bytes of a next GUID count as a normal end, but
// 18 bytes, a full GUID and half of the size field, are a truncation, as is a payload shorter than
// its declared size.
const restore_case cases[] = {
    {"empty_stream", {}, false, untouched},
    {"unknown_record_is_skipped", record(unknown, bytes(10, 0xEE)) + sessions_5, false,
     [](const store& t) {
         EXPECT_EQ(t.cfg_sessions, 5u);
         EXPECT_EQ(t.cfg_tracks_started, 7u);
     }},
    {"counter_payload_too_short_keeps_the_value", record(tracks, {1, 2}) + sessions_5, false,
     [](const store& t) {
         // The two payload bytes are too few for a counter but must still be consumed, or the next
         // record would be read from the wrong position.
         EXPECT_EQ(t.cfg_tracks_started, 7u);
         EXPECT_EQ(t.cfg_sessions, 5u);
     }},
    {"counter_payload_too_long_reads_the_first_four_bytes",
     record(tracks, {3, 1, 0, 0, 9, 9, 9}) + sessions_5, false,
     [](const store& t) {
         // Little-endian bytes 3, 1, 0, 0 give 3 + 1 * 256 = 259. The three extra bytes are
         // skipped.
         EXPECT_EQ(t.cfg_tracks_started, 259u);
         EXPECT_EQ(t.cfg_sessions, 5u);
     }},
    {"empty_switch_payload_keeps_the_switch", record(monitor, {}) + sessions_5, false,
     [](const store& t) {
         // The switch was on beforehand, so an empty payload read as zero would turn it off and
         // fail here.
         EXPECT_TRUE(t.cfg_monitor_events);
         EXPECT_EQ(t.cfg_sessions, 5u);
     }},
    {"switch_byte_0_is_off", record(monitor, {0}), false,
     [](const store& t) { EXPECT_FALSE(t.cfg_monitor_events); }},
    {"switch_reads_only_its_first_byte", record(monitor, {0, 1, 1}) + sessions_5, false,
     [](const store& t) {
         EXPECT_FALSE(t.cfg_monitor_events);
         EXPECT_EQ(t.cfg_sessions, 5u);
     }},
    {"text_ends_at_its_first_zero_byte",
     record(last_version, text_payload(std::string("1.1\0x", 5))), false,
     [](const store& t) { EXPECT_EQ(t.cfg_last_version.get(), "1.1"); }},
    {"empty_text_payload_empties_the_text", record(last_version, {}), false,
     [](const store& t) { EXPECT_EQ(t.cfg_last_version.get(), ""); }},
    {"text_of_exactly_one_chunk", record(last_version, text_payload(std::string(256, 'a'))), false,
     [](const store& t) { EXPECT_EQ(t.cfg_last_version.get(), std::string(256, 'a')); }},
    {"text_of_several_chunks",
     record(last_version, text_payload(std::string(600, 'b'))) + sessions_5, false,
     [](const store& t) {
         // 600 bytes take three chunks of at most 256: 256, 256 and 88. The record after them
         // shows that the last, partial chunk did not read too far.
         EXPECT_EQ(t.cfg_last_version.get(), std::string(600, 'b'));
         EXPECT_EQ(t.cfg_sessions, 5u);
     }},
    {"later_record_of_a_variable_wins", sessions_5 + record(sessions, u32_payload(6)), false,
     [](const store& t) { EXPECT_EQ(t.cfg_sessions, 6u); }},
    {"stream_ending_inside_a_guid_ends_normally", sessions_5 + bytes{0x33, 0x2E, 0x62}, false,
     [](const store& t) { EXPECT_EQ(t.cfg_sessions, 5u); }},
    {"stream_ending_inside_the_size_is_truncated",
     sessions_5 + bytes(sessions_5.begin(), sessions_5.begin() + 18), true,
     [](const store& t) { EXPECT_EQ(t.cfg_sessions, 5u); }},
    {"stream_ending_inside_an_unknown_payload_is_truncated",
     sessions_5 + record(unknown, 10, bytes(4, 0)), true,
     [](const store& t) { EXPECT_EQ(t.cfg_sessions, 5u); }},
    {"stream_ending_inside_a_counter_payload_is_truncated", sessions_5 + record(tracks, 4, {1, 2}),
     true,
     [](const store& t) {
         // Records completed before the cut stay applied, since a truncation does not undo them.
         // The counter that was cut keeps its 7.
         EXPECT_EQ(t.cfg_sessions, 5u);
         EXPECT_EQ(t.cfg_tracks_started, 7u);
     }},
    {"text_cut_short_keeps_what_was_there_then_is_truncated",
     record(last_version, 10, text_payload("abc")), true,
     [](const store& t) { EXPECT_EQ(t.cfg_last_version.get(), "abc"); }},
};

class restore : public ::testing::TestWithParam<restore_case> {};

TEST_P(restore, reads_the_stream_as_stored) {
    const auto& c = GetParam();
    store tallies;
    prepare(tallies);
    memory_reader reader(c.stream);
    abort_callback_dummy abort;
    config_io io(tallies);
    if (c.truncated) {
        EXPECT_THROW(io.restore(reader, abort), exception_io_data_truncation);
    } else {
        EXPECT_NO_THROW(io.restore(reader, abort));
    }
    // Placed after both branches so that the partial result of a failed restore is checked as
    // well.
    c.check(tallies);
    // This holds for the failing rows too. In the row ending inside a GUID, the 3 leftover bytes
    // after the 24-byte record are consumed, giving position 27.
    EXPECT_EQ(reader.position(), c.stream.size()) << "the whole stream is read";
    if (!c.stream.empty()) {
        // The set must hold this one object and nothing else, so the caller's abort callback is
        // handed through to the reads and not replaced. The empty stream is exempt from this
        // check.
        EXPECT_EQ(reader.aborts_seen, std::set<const abort_callback*>{&abort});
    }
}

INSTANTIATE_TEST_SUITE_P(cases, restore, ::testing::ValuesIn(cases), case_name{});

TEST(restore_fresh, an_empty_stream_leaves_every_default) {
    store tallies;
    // Saving before and after compares the complete stored form, so a change to a variable not
    // named below would be noticed too.
    const bytes fresh = save(tallies);
    memory_reader reader({});
    abort_callback_dummy abort;
    config_io(tallies).restore(reader, abort);
    EXPECT_EQ(save(tallies), fresh);
    EXPECT_EQ(tallies.cfg_sessions, 1u);
    EXPECT_EQ(tallies.cfg_event_sessions, 1u);
    EXPECT_FALSE(tallies.cfg_monitor_events);
}

TEST(restore_fresh, a_dropped_unknown_record_is_not_written_again) {
    store tallies;
    const bytes fresh = save(tallies);
    // The unknown record puts 20 + 10 bytes in front of a full configuration. The second save must
    // equal `fresh` byte for byte, so those 30 bytes are neither kept nor allowed to disturb the
    // records behind them.
    memory_reader reader(record(unknown, bytes(10, 1)) + fresh);
    abort_callback_dummy abort;
    config_io(tallies).restore(reader, abort);
    EXPECT_EQ(save(tallies), fresh);
}

}  // namespace
}  // namespace tallyscope::testing
