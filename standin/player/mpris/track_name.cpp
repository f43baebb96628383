/*
 * Picks the first usable name for a track; empty texts count as missing, so an empty artist gives
 * the bare title and an empty title falls through to the file.
 */
#include "track_name.h"

#include "published_fields.h"
#include "text_conversions.h"

namespace tallyscope::standin {

std::string track_name(const published_track& track) {
    const bool titled = track.title && !track.title->empty();
    const bool by_artist = track.artist && !track.artist->empty();
    if (titled) return by_artist ? *track.artist + " - " + *track.title : *track.title;
    if (const auto file = local_file_of(track.url)) return path_to_utf8(*file);
    if (!track.url.empty()) return track.url;
    return track.id;
}

}  // namespace tallyscope::standin
