#pragma once

#include "service.h"
#include "string_base.h"

// What the host shows about a component.
class componentversion : public service_base {
  public:
    static constexpr GUID class_guid = "{10BB3EBD-DDF7-4975-A3CC-23084829453E}"_guid;
    virtual void get_file_name(string_base& out) = 0;
    virtual void get_component_name(string_base& out) = 0;
    virtual void get_component_version(string_base& out) = 0;
    virtual void get_about_message(string_base& out) = 0;
};

// Tells the host whether the module was installed under its proper file name.
class component_installation_validator : public service_base {
  public:
    static constexpr GUID class_guid = "{0639283E-3004-4E5C-B1B3-6DFF08A79284}"_guid;
    virtual bool is_installed_correctly() = 0;
};
