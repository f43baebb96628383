/*
 * Holds one pass of plays as fixed-size records and hands them out backwards. Plays gather in
 * waiting_, a full piece goes from there to the file, and replay() then uses waiting_ as its read
 * buffer, so a second replay would miss the last piece. Records name tracks and sources by number,
 * resolved against the spool's own copies. A null file_ is the sign that the spool is unusable, so
 * kept() must be asked after the last add() and before replay().
 */
#include "play_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace tallyscope::standin {

// A size of 0 is raised to 1, since add() compares the size after a push, which would never equal
// 0.
play_spool::play_spool(std::size_t piece_plays)
    : piece_plays_(std::max<std::size_t>(piece_plays, 1)), file_(std::tmpfile()) {
    waiting_.reserve(piece_plays_);
}

play_spool::~play_spool() {
    if (file_) std::fclose(file_);
}

void play_spool::add(const listed_play& play) {
    if (!file_) return;
    const std::size_t number = play.track->number;
    // Below this limit the number fits the record's 32-bit track field.
    if (number >= counted_bit) return give_up();
    if (tracks_.size() <= number) tracks_.resize(number + 1);
    if (!tracks_[number]) tracks_[number] = std::make_unique<listed_track>(*play.track);
    std::uint32_t source = 0;
    if (!play.source.empty()) {
        // Source numbers start at 1 so that 0 can mean none: the first source gets 1 and lies at
        // sources_[0].
        const auto [at, added] = source_numbers_.try_emplace(
            std::string(play.source), static_cast<std::uint32_t>(sources_.size() + 1));
        if (added) {
            if (sources_.size() == most_sources) return give_up();
            sources_.push_back(at->first);
        }
        source = at->second;
    }
    // A counted play of source 3 is stored as 0x80000003; most_sources keeps source numbers far
    // below the top bit.
    waiting_.push_back({play.started_utc, play.seconds, play.passed_over,
                        static_cast<std::uint32_t>(number),
                        source | (play.counted ? counted_bit : 0)});
    if (waiting_.size() == piece_plays_) write_waiting();
}

void play_spool::give_up() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    waiting_.clear();
}

void play_spool::write_waiting() {
    // After a failed write give_up() has emptied waiting_, so nothing is added to written_.
    if (file_ && !waiting_.empty() &&
        std::fwrite(waiting_.data(), sizeof(record), waiting_.size(), file_) != waiting_.size())
        give_up();
    written_ += waiting_.size();
    waiting_.clear();
}

bool play_spool::kept() {
    // fwrite may have filled only the library's buffer, so a full disk can show first at this
    // flush.
    if (file_ && written_ > 0 && std::fflush(file_) != 0) give_up();
    return file_ != nullptr;
}

void play_spool::give(const std::vector<record>& piece,
                      const std::function<void(const listed_play&)>& each) const {
    for (auto at = piece.rbegin(); at != piece.rend(); ++at) {
        const std::uint32_t source = at->source_and_counted & ~counted_bit;
        each({at->started_utc, at->seconds, (at->source_and_counted & counted_bit) != 0,
              at->passed_over, tracks_[at->track].get(),
              source == 0 ? std::string_view() : std::string_view(sources_[source - 1])});
    }
}

void play_spool::replay(const std::function<void(const listed_play&)>& each) {
    give(waiting_, each);
    waiting_.clear();
    if (written_ == 0) return;
    auto failed = [] {
        return history_error(history_error::kind::failed,
                             std::string("its plays could not be read again from a temporary "
                                         "file: ") +
                                 std::strerror(errno));
    };
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0) throw failed();
    // Piece by piece from the end, each move within a piece or two (which a long holds
    // wherever the file's size would not).
    for (std::uint64_t left = written_; left > 0;) {
        // With pieces of 4 and 10 plays added, 2 are still in memory and 8 in the file, read as
        // two pieces of 4.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece_plays_));
        left -= count;
        const auto back = -static_cast<long>(count * sizeof(record));
        waiting_.resize(count);
        // Reading moves the position forward again, so the second seek returns it to the piece's
        // start, which is where the piece before it ends.
        if (std::fseek(file_, back, SEEK_CUR) != 0 ||
            std::fread(waiting_.data(), sizeof(record), count, file_) != count ||
            std::fseek(file_, back, SEEK_CUR) != 0)
            throw failed();
        give(waiting_, each);
    }
    waiting_.clear();
}

bool visit_newest_first_once(const history_database& database, const history_range& range,
                             const std::function<void(const listed_play&)>& each,
                             plays_out_of_range& left_out, bool with_source) {
    bool counted = false;
    if (covers_all_time(range)) {
        play_spool spool;
        counted = visit_plays(database, range, 0, play_order::any,
                              [&](const listed_play& play) {
                                  spool.add(play);
                                  return true;
                              },
                              {.left_out = &left_out, .with_source = with_source});
        // The first reading has given `each` nothing yet, so falling through to the second repeats
        // no play.
        if (counted && left_out.written_in_time_order && spool.kept()) {
            spool.replay(each);
            return true;
        }
    }
    visit_plays(database, range, 0, play_order::newest_first,
                [&](const listed_play& play) {
                    each(play);
                    return true;
                },
                {.written_in_time_order = counted && left_out.written_in_time_order,
                 .with_source = with_source});
    return counted;
}

}  // namespace tallyscope::standin
