#pragma once

#include <cstddef>

#include "service.h"

// Shows console lines; the host registers one or more.
class console_receiver : public service_base {
  public:
    static constexpr GUID class_guid = "{90DF5270-65BB-4DBA-BAF5-86BE9E59DC20}"_guid;
    // One line of UTF-8 text of `size` bytes, without a line break.
    virtual void print(const char* text, std::size_t size) = 0;
};
