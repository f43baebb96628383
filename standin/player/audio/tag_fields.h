#pragma once
// The fields that come from a file's tags rather than from its audio stream.
//
// Every field is read by one key name from whichever tag the format carries (Vorbis comments,
// APEv2 items, ID3v2 frames, MP4 atoms, ASF attributes, RIFF INFO chunks), through TagLib's common
// key names: a TXXX frame, an MP4 freeform atom (----:com.apple.iTunes:KEY) and an ASF attribute
// are found by the same key as a Vorbis comment. The first tag of the file that holds the key
// gives the value; several values of one key are joined by ", ". The texts are kept as written:
// the module reads the number at their front.
//
// Two ID3v2 frames stand in where the key is missing: a popularimeter (POPM) gives the rating, as
// one to five stars (rating_scale.h), and the play counter (PCNT), or else the popularimeter's
// counter, gives the play count.

#include <map>
#include <string>
#include <vector>

#include "open_audio.h"

namespace tallyscope::audio {

// Adds to `fields` each tag field that the tags hold; leaves out those they do not.
void add_tag_fields(const std::vector<tag_view>& tags, std::map<std::string, std::string>& fields);

}  // namespace tallyscope::audio
