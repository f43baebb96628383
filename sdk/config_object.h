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
