#pragma once
// One restore of a byte stream into a store, then a save. Kept in a file of its own: the fuzz
// build instruments it with the code under test, since it is where the persisted variables'
// readers and writers are compiled.

#include <cstdint>
#include <span>
#include <vector>

namespace tallyscope::reliability {

enum class starting_store {
    fresh,     // every variable at its default, as at module load
    distinct,  // every counter a value of its own, the switch on, both texts set
};

struct restore_round {
    std::vector<std::uint8_t> saved;
    // The restore ended with exception_io_data_truncation.
    bool truncated = false;
    // Every stream operation of the restore and the save received the caller's abort token.
    bool token_passed_on = true;
};

restore_round restore_then_save(std::span<const std::uint8_t> input, starting_store from);

}  // namespace tallyscope::reliability
