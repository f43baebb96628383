// The library callback counts its calls and adds up the tracks each call carried.

#include <gtest/gtest.h>

#include <algorithm>

#include "capture_fixture.h"

namespace tallyscope::testing {
namespace {

// The three notifications take the same argument, so a pointer to member function picks the one to
// call. Each has two pairs of counters: one for calls, one for the tracks they carried.
struct library_case {
    const char* name;
    void (library_callback_tallyscope::*call)(const metadb_handle_list_cref&);
    counter_pair calls;
    counter_pair items;
    std::string_view line;
};

// Keeps failure output to the row's name.
void PrintTo(const library_case& c, std::ostream* out) { *out << c.name; }

const library_case cases[] = {
    {"added",
     &library_callback_tallyscope::on_items_added,
     {&store::session_library_added, &store::cfg_library_added},
     {&store::session_library_added_items, &store::cfg_library_added_items},
     "library: on_items_added"},
    {"removed",
     &library_callback_tallyscope::on_items_removed,
     {&store::session_library_removed, &store::cfg_library_removed},
     {&store::session_library_removed_items, &store::cfg_library_removed_items},
     "library: on_items_removed"},
    {"modified",
     &library_callback_tallyscope::on_items_modified,
     {&store::session_library_modified, &store::cfg_library_modified},
     {&store::session_library_modified_items, &store::cfg_library_modified_items},
     "library: on_items_modified"},
};

class library_items : public ::testing::TestWithParam<library_case> {
  protected:
    // Passes a list of the given length, which lives only for this call. The parentheses around
    // the member access are needed because a function call binds tighter than the .* operator.
    void call(std::size_t count) {
        fake_item_list list(count);
        (f.library.*GetParam().call)(list);
    }
    // These four read the counters the current row names, so the tests can be written once for the
    // three notifications.
    std::uint32_t calls() const { return f.tallies.*GetParam().calls.total; }
    std::uint32_t session_calls() const { return f.tallies.*GetParam().calls.session; }
    std::uint32_t items() const { return f.tallies.*GetParam().items.total; }
    std::uint32_t session_items() const { return f.tallies.*GetParam().items.session; }

    capture_fixture f;
};

TEST_P(library_items, an_empty_list_is_a_call_with_no_items) {
    // Switched on before the picture is taken, so that the switch itself cannot appear among the
    // changed values.
    f.tallies.cfg_monitor_events = true;
    const auto before = persisted_values(f.tallies);
    call(0);
    EXPECT_EQ(calls(), 1u);
    EXPECT_EQ(session_calls(), 1u);
    EXPECT_EQ(items(), 0u);
    EXPECT_EQ(session_items(), 0u);
    // Adding 0 leaves the item sum as it was, so the call counter must be the only persisted value
    // that differs.
    EXPECT_EQ(changed_variables(before, persisted_values(f.tallies)),
              std::vector<std::string_view>{(f.tallies.*GetParam().calls.total).row().name});
    // An empty list still writes its line, because the line belongs to the call and not to the
    // tracks.
    EXPECT_EQ(f.take_lines(), std::vector<std::string>{std::string(GetParam().line)});
}

// Two different sizes tell a sum from a last value: 4 + 6 gives 10, while keeping only the latest
// size would give 6.
TEST_P(library_items, calls_of_4_and_6_tracks_add_2_calls_and_10_items) {
    call(4);
    call(6);
    EXPECT_EQ(calls(), 2u);
    EXPECT_EQ(session_calls(), 2u);
    EXPECT_EQ(items(), 10u);
    EXPECT_EQ(session_items(), 10u);
    EXPECT_TRUE(f.take_lines().empty());
}

TEST_P(library_items, moves_its_two_session_counters_and_no_other) {
    const auto before = session_values(f.tallies);
    // The size must not be 0, or the item counter would stay put and the expected two names would
    // not both appear.
    call(3);
    std::vector<std::string_view> expected;
    // Looks up both names by member pointer. A counter absent from the table adds no name, which
    // leaves the expected list short and fails the comparison.
    for (const auto member : {GetParam().calls.session, GetParam().items.session})
        for (const auto& [name, counter] : session_counters)
            if (counter == member) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed_names(before, session_values(f.tallies)), expected);
}

TEST_P(library_items, sums_and_call_counts_wrap_modulo_2_to_the_32_in_both_scopes) {
    // The sums start one apart so that each scope has its own result: 4294967290 + 10 passes
    // 4294967296 by 4, and 4294967291 + 10 passes it by 5. Equal results would not show that each
    // scope adds to its own value.
    f.tallies.*GetParam().items.total = 4294967290u;
    f.tallies.*GetParam().items.session = 4294967291u;
    // The call counters start at the largest value, so one call takes them to 0 while the sums
    // wrap in the same call.
    f.tallies.*GetParam().calls.total = 4294967295u;
    f.tallies.*GetParam().calls.session = 4294967295u;
    call(10);
    EXPECT_EQ(items(), 4u);
    EXPECT_EQ(session_items(), 5u);
    EXPECT_EQ(calls(), 0u);
    EXPECT_EQ(session_calls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(every_notification, library_items, ::testing::ValuesIn(cases),
                         by_case_name{});

}  // namespace
}  // namespace tallyscope::testing
