#pragma once

#include "service.h"
#include "stream.h"

// One of the host's own settings, identified by a GUID of its own.
class config_object : public service_base {
  public:
    static constexpr GUID class_guid = "{340099D1-7BEC-4AC6-92A4-77FF01507891}"_guid;
    virtual GUID get_guid() const = 0;
    // Writes the setting's stored bytes; a boolean setting is one byte.
    virtual void get_data(stream_writer& out, abort_callback& abort) const = 0;
};

// The host's own settings that components read.
namespace host_settings {
inline constexpr GUID cursor_follows_playback = "{58D3E2D6-DD6D-48DD-98EB-4EABF0ACFEB8}"_guid;
inline constexpr GUID playback_follows_cursor = "{5497FAA9-690C-4FB4-8BC0-678CEBCBBDC4}"_guid;
inline constexpr GUID always_on_top = "{2DF7194D-86FC-4312-98DA-E820DA3E710D}"_guid;
}  // namespace host_settings
