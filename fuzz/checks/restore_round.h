#pragma once
// One restore of a byte stream into a fresh store, then a save. Kept in a file of its own: the
// fuzz build instruments it with the code under test, since it is where the persisted variables'
// readers and writers are compiled.

#include <cstdint>
#include <span>
#include <vector>

namespace tallyscope::reliability {

struct restore_round {
    std::vector<std::uint8_t> saved;
    // The restore ended with exception_io_data_truncation.
    bool truncated = false;
};

restore_round restore_then_save(std::span<const std::uint8_t> input);

}  // namespace tallyscope::reliability
