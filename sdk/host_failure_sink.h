#pragma once
// Where a module hands the failures that it must not let unwind into the host. On Windows the host
// and every module link their own static runtime, each with its own unwinder, so an exception
// thrown on one side of the boundary cannot be caught on the other. A module that contains its
// failures catches them at its edge and hands their text to the host's one sink, saying whose
// failure it was, and the host reports it exactly as it would report that failure reaching it.

#include <cstdint>

#include "service.h"

// Whose failure ended an operation: one of the host's own (exceptions.h), or anything else that
// went wrong in the module, which is a fault of the module.
enum class failure_origin : std::uint32_t { host = 0, module = 1 };

class host_failure_sink : public service_base {
  public:
    static constexpr GUID class_guid = "{C507D20E-D557-4745-AED9-EBFC6776B420}"_guid;
    // The failure's text (UTF-8, zero-terminated, valid for the call only) that ended the
    // operation the host had asked of the module, and whose failure it was.
    virtual void on_failure(const char* message, failure_origin origin) noexcept = 0;
};
