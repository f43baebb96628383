#pragma once
// The small objects that accompany notifications: sets of indexes, lists of tracks, and the
// stream information of a dynamic-info notification.

#include <cstddef>

#include "metadb.h"
#include "play_callback.h"
#include "playlist_callback.h"
#include "track.h"

namespace tallyscope::standin {

// Every index in or out of the set.
class bit_array_all final : public bit_array {
  public:
    explicit bit_array_all(bool value) : value_(value) {}
    bool get(std::size_t) const noexcept override { return value_; }

  private:
    bool value_;
};

class bit_array_one final : public bit_array {
  public:
    explicit bit_array_one(std::size_t index) : index_(index) {}
    bool get(std::size_t index) const noexcept override { return index == index_; }

  private:
    std::size_t index_;
};

// `count` items, each of them the same host track.
class track_list final : public metadb_handle_list_cref {
  public:
    track_list(std::size_t count, track& item) : count_(count), item_(item) {}
    std::size_t get_count() const noexcept override { return count_; }
    metadb_handle* get_item(std::size_t index) const noexcept override {
        return index < count_ ? &item_ : nullptr;
    }

  private:
    std::size_t count_;
    track& item_;
};

// The stream information of a track: its fields.
class track_info final : public file_info {
  public:
    explicit track_info(const track& source) : source_(source) {}
    const char* info_get(const char* name) const noexcept override;

  private:
    const track& source_;
};

}  // namespace tallyscope::standin
