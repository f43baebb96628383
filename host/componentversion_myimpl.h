#pragma once
// What the host shows about the component: file name, name, version and the about text.

#include <string>
#include <string_view>

#include "componentversion.h"
#include "service.h"

namespace tallyscope {

inline constexpr std::string_view component_name = "Tallyscope";
inline constexpr std::string_view component_version = "1.2";

// The date and time this module was compiled, as "Feb  4 2012 03:33:43".
std::string build_stamp();
// Twenty lines joined by line feeds, none after the last: name and version, the build stamp and
// the place of every menu command.
std::string about_text();

class componentversion_myimpl final : public service_static<componentversion> {
  public:
    // `module_name` is the file name the host gives through the entry table; it may change
    // until the host has told it.
    explicit componentversion_myimpl(const std::string& module_name) noexcept
        : module_name_(module_name) {}

    void get_file_name(string_base& out) override { out.set_string(module_name_); }
    void get_component_name(string_base& out) override { out.set_string(component_name); }
    void get_component_version(string_base& out) override { out.set_string(component_version); }
    void get_about_message(string_base& out) override { out.set_string(about_text()); }

  private:
    const std::string& module_name_;
};

}  // namespace tallyscope
