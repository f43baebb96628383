#pragma once
// The eleven title-format fields read from a track that starts, in the order they are compiled
// and formatted.

#include <array>
#include <cstddef>
#include <string_view>

#include "host_services.h"
#include "metadb.h"
#include "string_base.h"

namespace tallyscope {

enum class track_field : std::size_t {
    rating,
    play_count,
    date,
    bitrate,
    filesize,
    length_seconds,
    sample_rate,
    bits_per_sample,
    channels,
    encoding,
    codec,
};

inline constexpr std::array<const char*, 11> track_field_scripts{
    "%rating%",     "%play_count%",     "%date%",       "%bitrate%",
    "%filesize%",   "%length_seconds%", "%samplerate%", "%__bitspersample%",
    "%__channels%", "$info(encoding)",  "$info(codec)",
};

class track_fields {
  public:
    std::string_view operator[](track_field field) const noexcept {
        return texts_[static_cast<std::size_t>(field)].view();
    }

  private:
    friend track_fields read_track_fields(const host_services& host, metadb_handle& track);
    std::array<string8, track_field_scripts.size()> texts_;
};

// Holds the track's metadata lock while the scripts are compiled anew and formatted, and drops
// it on every way out; the compiled scripts are released after the unlock. A script that does
// not compile falls back to "%filename%", then raises "Bug check"; a host without a
// title-format compiler raises "Service not found".
track_fields read_track_fields(const host_services& host, metadb_handle& track);

}  // namespace tallyscope
