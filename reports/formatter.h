#pragma once
// The line builder: a report line is assembled piece by piece and handed to the console as one
// line when the builder goes out of scope, and only if it holds text. Appends chain:
//     console::formatter(services) << "tracks started: " << count;
// Fixed lines (banners, closing lines) go to the console directly, without a builder.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "host_services.h"

namespace tallyscope::console {

// Integers that are numbers: not bool, not a character type.
template <class T>
concept number_integer =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
    !std::same_as<T, signed char> && !std::same_as<T, unsigned char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

class formatter {
  public:
    explicit formatter(const host_services& services) : services_(services) {}
    formatter(const formatter&) = delete;
    formatter& operator=(const formatter&) = delete;
    // Console output does not fail: a receiver shows the line or ignores it.
    ~formatter();

    formatter& add_string(std::string_view text);
    // A zero-terminated text; a null pointer adds nothing.
    formatter& add_string(const char* text);
    formatter& add_string(const char* text, std::size_t length);
    // The count format.
    formatter& add_count(std::uint64_t value);
    // The signed format.
    formatter& add_signed(std::int64_t value);
    // The decimal format, seven digits after the point.
    formatter& add_decimal(double value);
    // The duration format of a whole number of seconds.
    formatter& add_duration(std::uint64_t seconds);

    formatter& operator<<(std::string_view text) { return add_string(text); }
    formatter& operator<<(const char* text) { return add_string(text); }
    template <number_integer T>
    formatter& operator<<(T value) {
        if constexpr (std::is_signed_v<T>)
            return add_signed(value);
        else
            return add_count(value);
    }
    template <std::floating_point T>
    formatter& operator<<(T value) {
        return add_decimal(static_cast<double>(value));
    }

    std::string_view text() const noexcept { return text_; }

  private:
    const host_services& services_;
    std::string text_;
};

}  // namespace tallyscope::console
