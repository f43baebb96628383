#pragma once
// What must hold after restoring any byte stream whatsoever, into a fresh store and into one where
// every variable holds a value of its own: the restore either finishes or ends with
// exception_io_data_truncation exactly where a plain reading of the records says it must; the
// values it leaves are those that reading predicts; every stream operation receives the caller's
// abort token; a save afterwards is well formed (one record per persisted variable, in list order,
// each payload of its type's size, nothing else); and restoring that save into a fresh store and
// saving again gives the same bytes.

#include <cstdint>
#include <span>
#include <string>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_restore(std::span<const std::uint8_t> input);

}  // namespace tallyscope::reliability
