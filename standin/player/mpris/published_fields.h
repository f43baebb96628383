#pragma once
// The title-format fields of a track that a player publishes. When its url is a local file, they
// come from the file, through the same audio reader as `standin play` uses; otherwise, or when the
// file cannot be read, from the player's metadata. What neither gives is left out, and formats as
// `?`. Each text is capped (capped_text), so that what the messages and the history show of it is
// bounded and says what was cut.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "published_state.h"
#include "title_format.h"

namespace tallyscope::standin {

// The local file of a `file://` url (percent escapes decoded); nothing for any other url.
std::optional<std::filesystem::path> local_file_of(std::string_view url);

struct published_fields {
    field_map fields;
    // Why the track's file could not be read, when it has one; empty otherwise.
    std::string file_problem;
};

published_fields fields_of(const published_track& track);

}  // namespace tallyscope::standin
