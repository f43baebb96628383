#pragma once
// Most reports come in two scopes: the session report reads the in-memory twins, the total report
// the persisted variables. A layout row names both sources (a counter_pair for a counter), so one
// table serves both reports.

#include <cstdint>
#include <string_view>

#include "counter_pair.h"
#include "store.h"

namespace tallyscope {

// A text per scope; an empty text means the row has no line in that scope.
struct scoped_text {
    std::string_view session;
    std::string_view total;

    constexpr std::string_view of(scope in) const noexcept {
        return in == scope::session ? session : total;
    }
};

// The same text in both scopes.
constexpr scoped_text both(std::string_view text) noexcept { return {text, text}; }
constexpr scoped_text total_only(std::string_view text) noexcept { return {{}, text}; }

// A count of seconds: a double in the session, a persisted 32-bit counter in the total.
struct scoped_seconds {
    double store::*session = nullptr;
    cfg_uint store::*total = nullptr;

    double read(const store& values, scope in) const noexcept {
        return in == scope::session ? values.*session : static_cast<double>((values.*total).get());
    }
};

// A value of the same type in both scopes (the in-memory averages).
template <class T>
struct scoped_value {
    T store::*session = nullptr;
    T store::*total = nullptr;

    T read(const store& values, scope in) const noexcept {
        return values.*(in == scope::session ? session : total);
    }
};

}  // namespace tallyscope
