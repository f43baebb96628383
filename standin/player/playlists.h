#pragma once
// The host's playlists: their names in order and which one is active. Indexes count from 0.
// They belong to the host, so they outlive a restart.

#include <cstddef>
#include <string>
#include <vector>

namespace tallyscope::standin {

class playlists {
  public:
    playlists() : names_{"Default"} {}

    std::size_t count() const noexcept { return names_.size(); }
    std::size_t active() const noexcept { return active_; }
    const std::string& name(std::size_t index) const;

    // Adds a playlist at the end; returns its index.
    std::size_t create(std::string name);
    void rename(std::size_t index, std::string name);
    // The active playlist cannot be removed: activate another one first.
    void remove(std::size_t index);
    // Reverses the order of the playlists; returns the new order as old indexes. The active
    // playlist stays active.
    std::vector<std::size_t> reverse();
    // Returns the index that was active before.
    std::size_t activate(std::size_t index);

  private:
    void require(std::size_t index) const;

    std::vector<std::string> names_;
    std::size_t active_ = 0;
};

}  // namespace tallyscope::standin
