#pragma once

#include "service.h"

class playback_control : public service_base {
  public:
    static constexpr GUID class_guid = "{BF803668-2977-4C71-B9AB-5C77C338C970}"_guid;
    // True while a track is loaded, paused or not.
    virtual bool is_playing() = 0;
    virtual bool is_paused() = 0;
    virtual bool get_stop_after_current() = 0;
};
