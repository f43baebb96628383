#pragma once
// The stand-in's conversions of text: the host hands a module UTF-8, the module's boxes speak
// UTF-16, paths carry the system's own form, and names compare without case.

#include <filesystem>
#include <string>
#include <string_view>

namespace tallyscope::standin {

// UTF-8 form of a 16-bit text; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// A path as UTF-8 text, the form in which the host hands paths to a module.
std::string path_to_utf8(const std::filesystem::path& path);
// The path that a UTF-8 text names. (On Windows a path made from plain text would read it in the
// ANSI code page, which cannot hold most names.)
std::filesystem::path path_from_utf8(std::string_view text);

// The lower-case form of an ASCII name.
std::string lower_case(std::string_view name);

}  // namespace tallyscope::standin
