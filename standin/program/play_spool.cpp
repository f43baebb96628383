#include "play_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace tallyscope::standin {

play_spool::play_spool() : file_(std::tmpfile()) { waiting_.reserve(piece_records); }

play_spool::~play_spool() {
    if (file_) std::fclose(file_);
}

void play_spool::add(const listed_play& play) {
    if (!file_) return;
    const std::size_t number = play.track->number;
    if (tracks_.size() <= number) tracks_.resize(number + 1);
    if (!tracks_[number]) tracks_[number] = std::make_unique<listed_track>(*play.track);
    waiting_.push_back({play.started_utc, play.seconds, play.passed_over,
                        std::uint64_t{number} << 1 | std::uint64_t{play.counted}});
    if (waiting_.size() == piece_records) write_waiting();
}

void play_spool::write_waiting() {
    if (file_ && !waiting_.empty() &&
        std::fwrite(waiting_.data(), sizeof(record), waiting_.size(), file_) != waiting_.size()) {
        std::fclose(file_);
        file_ = nullptr;
    }
    written_ += waiting_.size();
    waiting_.clear();
}

void play_spool::replay(const std::function<void(const listed_play&)>& each) {
    write_waiting();
    auto failed = [](const char* what) {
        return history_error(history_error::kind::failed,
                             std::string("its plays could not be ") + what +
                                 " a temporary file: " + std::strerror(errno));
    };
    if (!file_ || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_END) != 0)
        throw failed("written to");
    // Piece by piece from the end, each move within a piece or two (which a long holds
    // wherever the file's size would not).
    for (std::uint64_t left = written_; left > 0;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece_records));
        left -= count;
        const auto back = -static_cast<long>(count * sizeof(record));
        waiting_.resize(count);
        if (std::fseek(file_, back, SEEK_CUR) != 0 ||
            std::fread(waiting_.data(), sizeof(record), count, file_) != count ||
            std::fseek(file_, back, SEEK_CUR) != 0)
            throw failed("read again from");
        for (auto at = waiting_.rbegin(); at != waiting_.rend(); ++at)
            each({at->started_utc,
                  at->seconds,
                  (at->track_and_counted & 1) != 0,
                  at->passed_over,
                  tracks_[at->track_and_counted >> 1].get(),
                  {}});
    }
    waiting_.clear();
}

}  // namespace tallyscope::standin
