#pragma once
// The plays of one reading of the history kept in a temporary file, to be given again last
// first: a list read in the table's order, which is time order in a diary, is written newest
// first without a second reading. Memory holds a piece of the file and a copy of each track.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "history_queries.h"

namespace tallyscope::standin {

class play_spool {
  public:
    // Makes the temporary file, which no one else sees and which goes with the spool; where it
    // cannot be made, the spool is not usable.
    play_spool();
    play_spool(const play_spool&) = delete;
    play_spool& operator=(const play_spool&) = delete;
    ~play_spool();

    // Whether every play added so far is kept (none failed to be written).
    bool usable() const noexcept { return file_ != nullptr; }
    // Keeps the play, its source left out, and a copy of its track the first time it comes.
    void add(const listed_play& play);
    // Calls `each` with the plays added, the last first; history_error where the file cannot be
    // read again.
    void replay(const std::function<void(const listed_play&)>& each);

  private:
    struct record {
        std::int64_t started_utc;
        double seconds;
        std::int64_t passed_over;
        // The track's number shifted left by one, with 1 in the lowest bit where the play
        // counted.
        std::uint64_t track_and_counted;
    };
    static constexpr std::size_t piece_records = (1 << 20) / sizeof(record);

    // Writes the records waiting; the spool is not usable where that fails.
    void write_waiting();

    std::FILE* file_ = nullptr;
    std::vector<record> waiting_;
    std::uint64_t written_ = 0;
    // By number, each track's copy.
    std::vector<std::unique_ptr<listed_track>> tracks_;
};

}  // namespace tallyscope::standin
