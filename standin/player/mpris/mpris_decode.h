#pragma once
// Reads what an MPRIS player sends (the properties of org.mpris.MediaPlayer2.Player, as a
// PropertiesChanged signal or a GetAll reply carries them) into an update. A property of the wrong
// type, or with a value that makes no sense (a Volume of NaN, a negative length), is left out and
// named among the update's problems; names the follower does not use are passed over.

#include <sdbus-c++/Types.h>

#include <map>
#include <string>
#include <string_view>

#include "published_state.h"

namespace tallyscope::standin {

player_update decode_player_properties(const std::map<std::string, sdbus::Variant>& properties);

// True for the properties the follower reads (PlaybackStatus, Metadata, ...).
bool followed_property(std::string_view name);

// The position of a Seeked signal or of the Position property, in seconds; one before the start
// is the start.
double decode_position(std::int64_t microseconds);

}  // namespace tallyscope::standin
