/*
 * Keeps the playlist names in a vector, whose positions are the indexes callers use, and one index
 * that marks the active playlist. An index is checked through require before anything is touched,
 * so a refused command changes nothing. Removal and reversal move names to other positions and
 * correct the active index, so that it still marks the same playlist.
 */
#include "playlists.h"

#include "command_failed.h"

namespace tallyscope::standin {

void playlists::require(std::size_t index) const {
    if (index >= names_.size())
        throw command_failed("there is no playlist " + std::to_string(index) + " (there are " +
                             std::to_string(names_.size()) + ", counted from 0)");
}

const std::string& playlists::name(std::size_t index) const {
    require(index);
    return names_[index];
}

std::size_t playlists::create(std::string name) {
    names_.push_back(std::move(name));
    return names_.size() - 1;
}

void playlists::rename(std::size_t index, std::string name) {
    require(index);
    names_[index] = std::move(name);
}

void playlists::remove(std::size_t index) {
    require(index);
    // This also keeps the list from ever becoming empty, as the last playlist left is the active
    // one.
    if (index == active_)
        throw command_failed("playlist " + std::to_string(index) +
                             " is the active one; activate another first");
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
    // With 2 active, removing 0 makes it 1, and removing 3 leaves it at 2.
    if (index < active_) --active_;
}

std::vector<std::size_t> playlists::reverse() {
    std::vector<std::size_t> order(names_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    std::vector<std::string> reversed(names_.rbegin(), names_.rend());
    names_ = std::move(reversed);
    // Of 3 playlists with 0 active, the active one ends up at 2.
    active_ = names_.size() - 1 - active_;
    return order;
}

std::size_t playlists::activate(std::size_t index) {
    require(index);
    if (index == active_)
        throw command_failed("playlist " + std::to_string(index) + " is active already");
    const std::size_t before = active_;
    active_ = index;
    return before;
}

}  // namespace tallyscope::standin
