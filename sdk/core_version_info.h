#pragma once

#include "service.h"

// The running host's identity.
class core_version_info : public service_base {
  public:
    static constexpr GUID class_guid = "{0C36A649-9EA0-4F48-B229-0CB2AA9AB6F4}"_guid;
    // Full display text, for example "host v1.0".
    virtual const char* get_version_string() = 0;
};

// Extension of core_version_info, asked of that service by its GUID.
class core_version_info_v2 : public core_version_info {
  public:
    static constexpr GUID class_guid = "{273704D7-99BA-4B58-A060-82AB01B49225}"_guid;
    virtual const char* get_name() = 0;
    // Zero-terminated UTF-8 text naming the running host version.
    virtual const char* get_version_as_text() = 0;
};
