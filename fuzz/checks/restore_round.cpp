/*
 * Restores a byte stream into a store made for the call, then saves that store through the same
 * config_io. Distinct values must go in before the restore, so that the save shows which variables
 * the stream left alone. The streams record each abort token they see, and the verdict on them is
 * taken once both operations are over.
 */
#include "restore_round.h"

#include <string>
#include <type_traits>

#include "exceptions.h"
#include "memory_stream.h"
#include "persistence.h"
#include "store.h"

namespace tallyscope::reliability {

namespace {

// Counter values with four different bytes each; the step is odd, so no two of the 113 meet.
constexpr std::uint32_t first_counter = 0x01020304;
constexpr std::uint32_t counter_step = 0x04030201;

// The texts hold separators and non-ASCII letters, and one is longer than a 256-byte read.
void give_distinct_values(store& tallies) {
    std::uint32_t next = first_counter;
    for_each_var(tallies.lists, [&next](auto& var) {
        using var_t = std::remove_reference_t<decltype(var)>;
        if constexpr (std::is_same_v<var_t, cfg_uint>) {
            var = next;
            next += counter_step;
        } else if constexpr (std::is_same_v<var_t, cfg_bool>) {
            var = true;
        }
    });
    tallies.cfg_version_history =
        "1.6.16, 2.0 beta 3, 2.1.5 \xC3\xA9t\xC3\xA9, " + std::string(300, 'v');
    tallies.cfg_last_version = "2.1.5 \xC3\xA9t\xC3\xA9";
}

// The size is tested before the first element is read, so a stream that saw no token fails, as
// does one that saw a second or a different one.
template <class stream>
bool only(const stream& used, const abort_callback& abort) {
    return used.aborts_seen.size() == 1 && *used.aborts_seen.begin() == &abort;
}

}  // namespace

restore_round restore_then_save(std::span<const std::uint8_t> input, starting_store from) {
    store tallies;
    if (from == starting_store::distinct) give_distinct_values(tallies);
    config_io io(tallies);
    abort_callback_dummy abort;
    testing::memory_reader reader(testing::bytes(input.begin(), input.end()));
    restore_round out;
    try {
        io.restore(reader, abort);
    } catch (const exception_io_data_truncation&) {
        // Truncation is an expected outcome, so the save still runs on whatever the store then
        // holds; other exceptions go on to the caller.
        out.truncated = true;
    }
    testing::memory_writer writer;
    io.save(writer, abort);
    out.token_passed_on = only(reader, abort) && only(writer, abort);
    out.saved = std::move(writer.content);
    return out;
}

}  // namespace tallyscope::reliability
