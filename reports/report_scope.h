#pragma once
// Most reports come in two scopes: the session report reads the in-memory twins, the total report
// the persisted variables. A layout row names both sources, so one table serves both reports.

#include <cstdint>
#include <string_view>

#include "store.h"

namespace tallyscope {

enum class scope : std::uint8_t { session, total };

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

// A counter: a 32-bit session twin and its persisted variable.
struct scoped_counter {
    std::uint32_t store::*session = nullptr;
    cfg_uint store::*total = nullptr;

    std::uint32_t read(const store& values, scope in) const noexcept {
        return in == scope::session ? values.*session : (values.*total).get();
    }
    void write(store& values, scope in, std::uint32_t value) const noexcept {
        if (in == scope::session)
            values.*session = value;
        else
            values.*total = value;
    }
};

// The counter `name`: session_name and cfg_name.
#define TALLYSCOPE_TWINS(name)                                                 \
    ::tallyscope::scoped_counter {                                             \
        &::tallyscope::store::session_##name, &::tallyscope::store::cfg_##name \
    }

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
