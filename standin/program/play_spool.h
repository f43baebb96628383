#pragma once
// The plays of one reading of the history kept in a temporary file, to be given again last
// first: a list read in the table's order, which is time order in a diary, is written newest
// first without a second reading. Memory holds a piece of the file, a copy of each track and each
// different source, of which there are few (where there are many, the spool gives up).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "history_queries.h"

namespace tallyscope::standin {

class play_spool {
  public:
    // The plays of a piece, which memory holds while the next is added (a megabyte's worth).
    static constexpr std::size_t default_piece_plays = (1 << 20) / 32;

    // Makes the temporary file, which no one else sees and which goes with the spool; where it
    // cannot be made, the spool is not usable. Each full piece of `piece_plays` plays is written
    // to the file; the last piece stays in memory.
    explicit play_spool(std::size_t piece_plays = default_piece_plays);
    play_spool(const play_spool&) = delete;
    play_spool& operator=(const play_spool&) = delete;
    ~play_spool();

    // Keeps the play, with a copy of its track and of its source the first time they come.
    void add(const listed_play& play);
    // Whether every play added so far is kept: the pieces written reached the file (what the C
    // library still held is written now). Where not, the spool is not usable.
    bool kept();
    // Calls `each` with the plays added, the last first: the piece in memory, then the file's
    // pieces from its end. Only where kept(); history_error where the file cannot be read again.
    void replay(const std::function<void(const listed_play&)>& each);

  private:
    struct record {
        std::int64_t started_utc;
        double seconds;
        std::int64_t passed_over;
        std::uint32_t track;
        // 1 in the highest bit where the play counted; below it, the number of its source
        // among sources_ plus one, 0 for none.
        std::uint32_t source_and_counted;
    };
    static_assert(sizeof(record) == 32);
    static constexpr std::uint32_t counted_bit = 1u << 31;
    // The most different sources kept (a history's plays come from few kinds of files).
    static constexpr std::size_t most_sources = 1024;

    // Writes the piece waiting; the spool is not usable where that fails.
    void write_waiting();
    // Stops keeping plays: the spool is not usable.
    void give_up();
    // Gives the records of `piece`, the last first.
    void give(const std::vector<record>& piece,
              const std::function<void(const listed_play&)>& each) const;

    std::size_t piece_plays_;
    std::FILE* file_ = nullptr;
    std::vector<record> waiting_;
    std::uint64_t written_ = 0;
    // By number, each track's copy.
    std::vector<std::unique_ptr<listed_track>> tracks_;
    std::vector<std::string> sources_;
    std::unordered_map<std::string, std::uint32_t> source_numbers_;
};

// Calls `each` with every play of the range newest first, all of them, as visit_plays() does,
// reading the history once where the range is of all time: in the table's order, which counts the
// plays out of range into `left_out` (and returns true), the plays kept in a play_spool and given
// from it last first where that order is time order; else read again in time order.
bool visit_newest_first_once(const history_database& database, const history_range& range,
                             const std::function<void(const listed_play&)>& each,
                             plays_out_of_range& left_out, bool with_source = true);

}  // namespace tallyscope::standin
