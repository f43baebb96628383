#include "history_export.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace tallyscope::standin {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* program_name = "Tallyscope standin";
constexpr const char* program_version = TALLYSCOPE_STANDIN_VERSION;
constexpr std::size_t piece_size = 1 << 20;

json listen_of(const listed_play& play) {
    json info = json::object();
    if (play.length_seconds && *play.length_seconds > 0)
        info["duration_ms"] = std::llround(*play.length_seconds * 1000);
    if (play.recording_mbid) info["recording_mbid"] = *play.recording_mbid;
    info["media_player"] = program_name;
    info["media_player_version"] = program_version;
    info["submission_client"] = program_name;
    info["submission_client_version"] = program_version;
    json metadata = json::object();
    metadata["artist_name"] = *play.artist;
    metadata["track_name"] = play.title ? *play.title : play.track;
    if (play.album) metadata["release_name"] = *play.album;
    metadata["additional_info"] = std::move(info);
    json listen = json::object();
    listen["listened_at"] = play.started_utc;
    listen["track_metadata"] = std::move(metadata);
    return listen;
}

}  // namespace

exported_listens export_listens(const history_database& database, const history_range& range,
                                const file_writer& write) {
    exported_listens counts;
    std::string piece;
    visit_plays(database, range, [&](const listed_play& play) {
        if (!play.counted) return true;
        if (!play.artist || play.artist->empty()) {
            ++counts.without_artist;
            return true;
        }
        // Text that is no UTF-8 (a tag in another encoding) is written with replacement
        // characters.
        piece += listen_of(play).dump(-1, ' ', false, json::error_handler_t::replace);
        piece += '\n';
        ++counts.listens;
        if (piece.size() >= piece_size) {
            write(piece);
            piece.clear();
        }
        return true;
    });
    if (!piece.empty()) write(piece);
    return counts;
}

}  // namespace tallyscope::standin
