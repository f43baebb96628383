/*
 * Collects the pieces of one console line in text_ and prints them on destruction, leaving number
 * layout to the functions in formats.
 */
#include "formatter.h"

#include "report_formats.h"

namespace tallyscope::console {

formatter::~formatter() {
    if (!text_.empty()) services_.console_print(text_);
}

formatter& formatter::add_string(std::string_view text) {
    text_ += text;
    return *this;
}

formatter& formatter::add_string(const char* text) {
    // Appending a null pointer to a std::string is undefined, hence the test.
    if (text) text_ += text;
    return *this;
}

formatter& formatter::add_string(const char* text, std::size_t length) {
    // Takes exactly length characters, so the text needs no terminating zero.
    if (text) text_.append(text, length);
    return *this;
}

formatter& formatter::add_count(std::uint64_t value) {
    formats::append_count(text_, value);
    return *this;
}

formatter& formatter::add_signed(std::int64_t value) {
    formats::append_signed(text_, value);
    return *this;
}

formatter& formatter::add_decimal(double value) {
    formats::append_decimal(text_, value);
    return *this;
}

formatter& formatter::add_duration(std::uint64_t seconds) {
    formats::append_duration(text_, seconds);
    return *this;
}

}  // namespace tallyscope::console
