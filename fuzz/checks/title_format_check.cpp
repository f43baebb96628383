/*
 * Compares the title format compiler with a small independent recogniser of the same language,
 * then tests what the compiler made of the script. Both must first agree on whether to accept it,
 * and the compiler service must give the same answer. An accepted script then has its parts
 * inspected, joined back into a script, compiled again and formatted. Each step gives an empty
 * string when nothing is wrong, and the first description ends the check.
 */
#include "title_format_check.h"

#include "text_conversions.h"
#include "title_format.h"

namespace tallyscope::reliability {

namespace {

using namespace tallyscope::standin;

// The language, read another way than the compiler reads it: one character at a time, in one of
// three states. Text runs until % or $; a field runs from % to the next %; $ must open $info(,
// whose name runs to the next ). Names are not empty.
bool in_language(std::string_view script) {
    constexpr std::string_view info_opening = "$info(";
    enum class reading { text, field_name, info_name };
    reading state = reading::text;
    std::size_t name_length = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        switch (state) {
            case reading::text:
                if (c == '%') {
                    state = reading::field_name;
                } else if (c == '$') {
                    // Near the end of the script substr gives a shorter piece, so a cut-off
                    // opening such as "$inf" is refused without reading past the end.
                    if (script.substr(i, info_opening.size()) != info_opening) return false;
                    // This leaves i on the bracket, and the loop's own step moves on to the name:
                    // a $ at 0 sets i to 5, and the next character read is at 6.
                    i += info_opening.size() - 1;
                    state = reading::info_name;
                }
                name_length = 0;
                break;
            case reading::field_name:
            case reading::info_name:
                // Only a name's own closing character ends it; any other is part of the name, so
                // "%a$b%" is one field named a$b.
                if (c == (state == reading::field_name ? '%' : ')')) {
                    if (name_length == 0) return false;
                    state = reading::text;
                } else {
                    ++name_length;
                }
                break;
        }
    }
    // A script that stops inside a name, such as "%artist", is refused, and an empty one is
    // accepted.
    return state == reading::text;
}

// Puts back the marks that compiling takes off, so that the result can be compared with the script
// and compiled again.
std::string joined(const title_script& parts) {
    std::string out;
    for (const auto& part : parts) {
        switch (part.what) {
            case title_part::kind::text:
                out += part.value;
                break;
            case title_part::kind::field:
                out += "%" + part.value + "%";
                break;
            case title_part::kind::info:
                out += "$info(" + part.value + ")";
                break;
        }
    }
    return out;
}

std::string check_parts(const title_script& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        const std::string where = "part " + std::to_string(i + 1);
        if (part.value.empty()) return where + " is empty";
        if (part.what == title_part::kind::text) {
            if (part.value.find_first_of("%$") != std::string::npos)
                return where + " is text holding % or $";
            // Neighbouring texts would merge when joined, and could not come back as the same
            // parts.
            if (i > 0 && parts[i - 1].what == title_part::kind::text)
                return where + " is text after text";
        } else if (part.value != lower_case(part.value)) {
            return where + " is a name not in lower case";
        }
    }
    return {};
}

// Formats against fields named after the script's own names, and against none.
std::string check_formatting(const title_script& parts) {
    // For "by %artist%" the known result is "by <artist>" and the unknown one "by ?". A name that
    // occurs twice, or as both field and info, gets the same value each time, so the map needs
    // only one entry for it.
    field_map fields;
    std::string expected_known;
    std::string expected_unknown;
    for (const auto& part : parts) {
        if (part.what == title_part::kind::text) {
            expected_known += part.value;
            expected_unknown += part.value;
            continue;
        }
        fields[part.value] = "<" + part.value + ">";
        expected_known += "<" + part.value + ">";
        expected_unknown += "?";
    }
    if (format_title(parts, fields) != expected_known) return "formats its fields wrongly";
    if (format_title(parts, {}) != expected_unknown) return "formats missing fields wrongly";
    return {};
}

// Through the compiler service, as the module compiles: the object must survive a second
// reference and go with the last release, which the leak checker of the fuzz build watches.
std::string check_service(const std::string& script, bool compiles) {
    titleformat_compiler_host compiler;
    titleformat_object_ptr compiled;
    if (compiler.compile(compiled, script.c_str()) != compiles)
        return "the compiler service disagrees with compile_title_format";
    // Holds for refused scripts too: the pointer must then be empty.
    if (compiles != static_cast<bool>(compiled))
        return "the compiler service's answer and its object disagree";
    const titleformat_object_ptr second = compiled;
    compiled.release();
    return {};
}

std::string check(std::string_view script) {
    const auto parts = compile_title_format(script);
    if (parts.has_value() != in_language(script))
        return parts ? "compiles a script outside the language"
                     : "refuses a script of the language";
    // The service takes a C string, which would end at a NUL byte, so it would be judging a
    // shorter script.
    if (script.find('\0') == std::string_view::npos)
        if (auto broken = check_service(std::string(script), parts.has_value()); !broken.empty())
            return broken;
    if (!parts) return {};
    if (auto broken = check_parts(*parts); !broken.empty()) return broken;
    const std::string rejoined = joined(*parts);
    // Case is set aside because names come back in lower case: "%Artist%" rejoins as "%artist%".
    if (lower_case(rejoined) != lower_case(script)) return "its parts do not join back into it";
    const auto again = compile_title_format(rejoined);
    // The names are in lower case by now, so this second pass must reproduce the text exactly,
    // case included.
    if (!again || joined(*again) != rejoined) return "its parts joined do not compile the same";
    return check_formatting(*parts);
}

}  // namespace

std::string check_title_format(std::string_view script) {
    try {
        return check(script);
    } catch (const std::exception& error) {
        return std::string("unexpected exception: ") + error.what();
    }
}

}  // namespace tallyscope::reliability
