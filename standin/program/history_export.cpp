#include "history_export.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "play_spool.h"
#include "terminal_text.h"

namespace tallyscope::standin {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* program_name = "Tallyscope standin";
constexpr const char* program_version = TALLYSCOPE_STANDIN_VERSION;
constexpr std::size_t piece_size = 1 << 20;

// A listen's track_metadata, the same for every play of a track.
json metadata_of(const listed_track& track) {
    json info = json::object();
    if (track.length_seconds && *track.length_seconds > 0)
        info["duration_ms"] = std::llround(*track.length_seconds * 1000);
    if (track.recording_mbid) info["recording_mbid"] = *track.recording_mbid;
    info["media_player"] = program_name;
    info["media_player_version"] = program_version;
    info["submission_client"] = program_name;
    info["submission_client_version"] = program_version;
    json metadata = json::object();
    metadata["artist_name"] = *track.artist;
    metadata["track_name"] = track.title ? *track.title : track.track;
    if (track.album) metadata["release_name"] = *track.album;
    metadata["additional_info"] = std::move(info);
    return metadata;
}

}  // namespace

exported_listens export_listens(const history_database& database, const history_range& range,
                                const file_writer& write, const export_options& options) {
    exported_listens counts;
    std::string piece;
    // Each track's metadata as JSON, written once and then copied into each of its listens.
    std::vector<std::string> metadata;
    const auto listen = [&](const listed_play& play) {
        const listed_track& track = *play.track;
        if (!play.counted) return;
        if (!track.artist || track.artist->empty()) {
            ++counts.without_artist;
            return;
        }
        if (metadata.size() <= track.number) metadata.resize(track.number + 1);
        std::string& written = metadata[track.number];
        // Text that is no UTF-8 (a tag in another encoding) is written with replacement
        // characters; for a terminal it is checked once, and each listen's own text is
        // plain.
        if (written.empty()) {
            written = metadata_of(track).dump(-1, ' ', false, json::error_handler_t::replace);
            if (options.for_terminal) written = text_for_terminal(written, terminal_layout::lines);
        }
        // As the object {"listened_at": ..., "track_metadata": ...} dumps itself.
        piece += R"({"listened_at":)";
        piece += std::to_string(play.started_utc);
        piece += R"(,"track_metadata":)";
        piece += written;
        piece += "}\n";
        ++counts.listens;
        if (piece.size() >= piece_size) {
            write(piece);
            piece.clear();
        }
    };
    if (options.left_out) {
        counts.counted_out_of_range =
            visit_newest_first_once(database, range, listen, *options.left_out, false);
    } else {
        visit_plays(database, range, 0, play_order::newest_first,
                    [&](const listed_play& play) {
                        listen(play);
                        return true;
                    },
                    {.with_source = false});
    }
    if (!piece.empty()) write(piece);
    return counts;
}

}  // namespace tallyscope::standin
