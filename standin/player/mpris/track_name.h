#pragma once
// How the follower's messages name a track that a player publishes: "Artist - Title", the title
// alone when the player names no artist, and only when it gives no title the file's path, the url
// or the track's id.

#include <string>

#include "published_state.h"

namespace tallyscope::standin {

std::string track_name(const published_track& track);

}  // namespace tallyscope::standin
