#pragma once
// Tells the host whether the module was installed under its proper file name.

#include <string>
#include <string_view>

#include "componentversion.h"
#include "service.h"

namespace tallyscope {

inline constexpr std::string_view module_file_name = "foo_tallyscope.dll";

// What follows the last "\", "/", "|" or ":" of `path`; the whole path when it holds none.
std::string_view file_name_part(std::string_view path) noexcept;

class component_installation_validator_filename final
    : public service_static<component_installation_validator> {
  public:
    // `module_path` is the full path the host gives through the entry table.
    explicit component_installation_validator_filename(const std::string& module_path) noexcept
        : module_path_(module_path) {}

    // Byte for byte, case-sensitive: the host treats another spelling as another component.
    bool is_installed_correctly() override {
        return file_name_part(module_path_) == module_file_name;
    }

  private:
    const std::string& module_path_;
};

}  // namespace tallyscope
