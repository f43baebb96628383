#include "restore_round.h"

#include "exceptions.h"
#include "memory_stream.h"
#include "persistence.h"
#include "store.h"

namespace tallyscope::reliability {

restore_round restore_then_save(std::span<const std::uint8_t> input) {
    store tallies;
    config_io io(tallies);
    abort_callback_dummy abort;
    testing::memory_reader reader(testing::bytes(input.begin(), input.end()));
    restore_round out;
    try {
        io.restore(reader, abort);
    } catch (const exception_io_data_truncation&) {
        out.truncated = true;
    }
    testing::memory_writer writer;
    io.save(writer, abort);
    out.saved = std::move(writer.content);
    return out;
}

}  // namespace tallyscope::reliability
