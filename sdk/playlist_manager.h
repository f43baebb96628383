#pragma once

#include <cstddef>

#include "service.h"

class playlist_manager : public service_base {
  public:
    static constexpr GUID class_guid = "{D8D51855-D79D-49B8-97A8-065785FA2426}"_guid;
    // Index of the active playback order.
    virtual std::size_t playback_order_get_active() = 0;
};
