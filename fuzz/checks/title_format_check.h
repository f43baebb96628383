#pragma once
// What must hold for the stand-in's title-format compiler on any script: it compiles exactly the
// scripts of the language (text without % or $, %name% and $info(name), names not empty); the
// parts it gives join back into the script with the names in lower case, and compile again to the
// same parts; formatting them replaces every name by its field or "?"; and a compiled script the
// compiler service hands out lives exactly as long as its references.

#include <string>
#include <string_view>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_title_format(std::string_view script);

}  // namespace tallyscope::reliability
