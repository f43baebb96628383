#pragma once

#include "service.h"

// Told when the host's session begins and ends, on its main thread.
class initquit : public service_base {
  public:
    static constexpr GUID class_guid = "{113773C4-B387-4B48-8BDF-AB58BC6CE538}"_guid;
    virtual void on_init() = 0;
    virtual void on_quit() = 0;
};
