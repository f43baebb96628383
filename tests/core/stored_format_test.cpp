// The byte format that binds every configuration already stored: records of GUID, size and
// payload, written in the reverse of construction order.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "records.h"
#include "store.h"

namespace tallyscope::testing {
namespace {

TEST(catalogue, names_and_guids_are_unique_and_only_the_session_counts_start_at_one) {
    std::set<GUID> guids;
    std::set<std::string_view> names;
    for (const auto& row : catalogue) {
        // insert() reports false in `second` when the value is already in the set, so a duplicate
        // fails at its second row and is named there.
        EXPECT_TRUE(guids.insert(row.guid).second) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        const bool counts_sessions = row.name == "cfg_sessions" || row.name == "cfg_event_sessions";
        EXPECT_EQ(row.default_value, counts_sessions ? 1u : 0u) << row.name;
    }
}

TEST(stored_format, guid_fields_are_little_endian_then_the_eight_bytes_in_order) {
    // The 4-byte field and the two 2-byte fields are each stored lowest byte first; the last eight
    // bytes have no byte order to change.
    const guid_bytes expected{0x6B, 0x3D, 0xF6, 0xDE, 0xA6, 0x02, 0xBC, 0x46,
                              0x88, 0xCF, 0xBF, 0x06, 0x51, 0x74, 0x52, 0xFF};
    const GUID new_track = catalogue_entry("cfg_new_track").guid;
    EXPECT_EQ(encode_guid(new_track), expected);
    EXPECT_EQ(decode_guid(expected), new_track);
}

TEST(stored_format, a_counter_is_a_24_byte_record) {
    store tallies;
    tallies.cfg_sessions = 5;
    // 16 bytes of GUID, the size 4 and the value 5, both as four bytes with the lowest first: 16 +
    // 4 + 4 = 24.
    const bytes expected{0x33, 0x2E, 0x62, 0x70, 0xAF, 0x47, 0x1B, 0x46, 0xA9, 0x5B, 0x08, 0x79,
                         0x83, 0x66, 0xF2, 0xBB, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    const bytes saved = save(tallies);
    // Searches the whole save, so the test does not depend on where the record stands.
    EXPECT_NE(std::search(saved.begin(), saved.end(), expected.begin(), expected.end()),
              saved.end());
}

TEST(stored_format, a_fresh_save_holds_every_variable_in_reverse_catalogue_order) {
    store tallies;
    const bytes saved = save(tallies);
    // A counter takes 24 bytes, a switch 21 and an empty text 20, so adding or removing any
    // variable changes this total.
    EXPECT_EQ(saved.size(), 2773u);
    const auto records = parse_records(saved);
    // Fatal on purpose: the loop below indexes `records` by catalogue position.
    ASSERT_EQ(records.size(), catalogue_size);
    for (std::size_t i = 0; i < catalogue_size; ++i) {
        // Record 0 belongs to the last catalogue row, and the last record to row 0.
        const auto& row = catalogue[catalogue_size - 1 - i];
        const auto& rec = records[i];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(rec.guid, row.guid);
        switch (row.type) {
            case var_type::u32:
                EXPECT_EQ(rec.payload, u32_payload(row.default_value));
                break;
            case var_type::boolean:
                EXPECT_EQ(rec.payload, bytes{0});
                break;
            case var_type::text:
                EXPECT_TRUE(rec.payload.empty());
                break;
        }
    }
    EXPECT_EQ(records.front().guid, catalogue_entry("cfg_monitor_events").guid);
    EXPECT_EQ(records.back().guid, catalogue_entry("cfg_new_track").guid);
}

TEST(stored_format, payloads_carry_the_switch_as_one_byte_and_texts_without_terminator) {
    store tallies;
    tallies.cfg_monitor_events = true;
    tallies.cfg_version_history = "1.1.11, 2.0";
    const auto records = parse_records(save(tallies));
    // The switch is the last catalogue entry, so its record comes first in the stream.
    EXPECT_EQ(records.front().payload, bytes{1});
    const auto history = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.guid == catalogue_entry("cfg_version_history").guid;
    });
    ASSERT_NE(history, records.end());
    EXPECT_EQ(history->payload, text_payload("1.1.11, 2.0"));
}

TEST(stored_format, every_write_gets_the_callers_token_and_an_empty_text_writes_no_payload) {
    store tallies;
    // In a fresh store the two texts are empty and skip their third write, which is the 2 taken
    // off the expected number of calls.
    memory_writer writer;
    abort_callback_dummy abort;
    config_io(tallies).save(writer, abort);
    EXPECT_EQ(writer.aborts_seen, std::set<const abort_callback*>{&abort});
    // Two writes (GUID, size) per record, a third for each non-empty payload.
    EXPECT_EQ(writer.write_calls, 3 * catalogue_size - 2);
}

// The stream that refused a write knows that it is not whole; the save raises nothing back into
// it and writes nothing more.
TEST(stored_format, a_failing_stream_stops_the_save_at_its_first_refusal) {
    store tallies;
    memory_writer writer;
    // The first record, the switch, takes 16 + 4 + 1 = 21 bytes, so the refusal comes 9 bytes into
    // the GUID of the second.
    writer.fail_after(30);
    abort_callback_dummy abort;
    config_io io(tallies);
    EXPECT_NO_THROW(io.save(writer, abort));
    EXPECT_EQ(writer.content.size(), 30u);
    EXPECT_EQ(writer.writes_after_refusal, 0u);
}

TEST(stored_format, save_then_restore_gives_back_every_value) {
    store original;
    fill_distinct(original);
    // A variable that is named as unused is still stored, so its value has to survive the round
    // trip too.
    original.cfg_unused_A416 = 0xA416A11D;

    const bytes saved = save(original);
    store restored;
    memory_reader reader(saved);
    abort_callback_dummy abort;
    config_io(restored).restore(reader, abort);

    // A save has a record for every variable, so equal bytes cover them all. The direct checks
    // that follow would catch a mistake that saving and restoring share.
    EXPECT_EQ(save(restored), saved);
    EXPECT_EQ(restored.cfg_unused_A416, 0xA416A11Du);
    EXPECT_EQ(restored.cfg_monitor_events.get(), true);
    EXPECT_EQ(restored.cfg_last_version.get(), utf8_text);
    EXPECT_EQ(restored.cfg_version_history.get(), std::string(700, 'x') + utf8_text);
}

// Wherever a stored configuration is cut, the records before the cut are restored, and the
// restore ends normally exactly when the cut falls on a record boundary or inside a GUID.
TEST(stored_format, a_stream_cut_anywhere_restores_the_records_before_the_cut) {
    store original;
    fill_distinct(original);
    const bytes saved = save(original);
    const auto records = parse_records(saved);
    std::vector<std::size_t> starts;
    // Collects the offset at which each record starts; 20 is the GUID and the size in front of the
    // payload.
    for (std::size_t at = 0; const auto& r : records) {
        starts.push_back(at);
        at += 20 + r.payload.size();
    }
    // The untouched defaults, with which variables behind the cut are compared.
    const bytes fresh = save(*std::make_unique<store>());
    const auto fresh_records = parse_records(fresh);

    abort_callback_dummy abort;
    for (std::size_t cut = 0, k = 0; cut <= saved.size(); ++cut) {
        while (k + 1 < starts.size() && starts[k + 1] <= cut) ++k;
        // With the first record 21 bytes long, cuts at 0 to 15 end normally with nothing complete,
        // and cuts at 16 to 20 throw, as the GUID is whole but its size or payload is not. A cut
        // at 21 moves `k` to 1: one complete record and a normal end. At the very end `k` still
        // names the last record, hence the special case.
        const std::size_t complete = cut == saved.size() ? records.size() : k;
        const bool ends_normally = cut == saved.size() || cut - starts[k] < 16;
        auto restored = std::make_unique<store>();
        memory_reader reader(saved);
        reader.end_after(cut);
        bool truncated = false;
        try {
            config_io(*restored).restore(reader, abort);
        } catch (const exception_io_data_truncation&) {
            truncated = true;
        }
        ASSERT_EQ(truncated, !ends_normally) << "cut at " << cut;
        const auto after = parse_records(save(*restored));
        // Saves share one record order, so index `i` means the same variable in all three lists.
        // The record at `complete`, the one being cut, is deliberately left unchecked.
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i < complete) {
                ASSERT_EQ(after[i].payload, records[i].payload) << "cut " << cut << " record " << i;
            } else if (i > complete) {
                ASSERT_EQ(after[i].payload, fresh_records[i].payload)
                    << "cut " << cut << " record " << i;
            }
        }
    }
}

}  // namespace
}  // namespace tallyscope::testing
