#pragma once
// The host's main menu: groups (submenus) and sets of commands placed in them.

#include <cstdint>

#include "service.h"
#include "string_base.h"

class mainmenu_group : public service_base {
  public:
    static constexpr GUID class_guid = "{21656AB9-0255-4F8C-8FB9-1A7748BCE93A}"_guid;
    virtual GUID get_guid() = 0;
    virtual GUID get_parent() = 0;
    virtual std::uint32_t get_sort_priority() = 0;
};

// A group shown as a submenu with a name of its own.
class mainmenu_group_popup : public mainmenu_group {
  public:
    static constexpr GUID class_guid = "{2E673A2E-A4EE-419C-94C8-9C838660414C}"_guid;
    virtual void get_display_string(string_base& out) = 0;
};

// The host's own groups that components place their menus in.
namespace mainmenu_groups {
inline constexpr GUID help = "{25DC3DB7-996A-4F48-AF53-712032EFA04F}"_guid;
}

class mainmenu_commands : public service_base {
  public:
    static constexpr GUID class_guid = "{35077B8C-6E70-47BA-B9DD-D51500E12F2E}"_guid;
    enum : std::uint32_t {
        flag_disabled = 1u << 0,
        flag_checked = 1u << 1,
    };
    static constexpr std::uint32_t sort_priority_base = 0x10000;
    static constexpr std::uint32_t sort_priority_dontcare = 0x80000000u;
    static constexpr std::uint32_t sort_priority_last = 0xFFFFFFFFu;

    virtual std::uint32_t get_command_count() = 0;
    virtual GUID get_command(std::uint32_t index) = 0;
    virtual void get_name(std::uint32_t index, string_base& out) = 0;
    virtual bool get_description(std::uint32_t index, string_base& out) = 0;
    virtual GUID get_parent() = 0;
    virtual std::uint32_t get_sort_priority() = 0;
    virtual bool get_display(std::uint32_t index, string_base& text, std::uint32_t& flags) = 0;
    // `callback` is the host's object for commands that report back; the reference is the
    // command's for the duration of the call.
    virtual void execute(std::uint32_t index, service_ptr callback) = 0;
};
