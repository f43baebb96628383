#pragma once
// The host's main menu as far as the module fills it: the module's groups and command sets,
// placed under their parent groups below the host's Help menu and ordered by sort priority.
// Items of equal priority stand in the order in which the module registered them, the commands of
// one set in their index order. The menu is built afresh whenever it is shown or used, so that
// it shows the state of the moment (the check marks).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_guard.h"
#include "mainmenu.h"
#include "service_registry.h"

namespace tallyscope::standin {

struct menu_item {
    std::string name;
    // A submenu has children; a command has its set and index.
    bool is_group = false;
    std::vector<menu_item> children;
    service_ptr_t<mainmenu_commands> commands;
    std::uint32_t index = 0;
    bool checked = false;
    bool disabled = false;
};

// The Help menu with everything the module placed below it. Items whose parent group is unknown
// are left out, and the host says so.
menu_item build_help_menu(const service_registry& registry, host_guard& guard);

// The tree as indented lines: two spaces a level, "[x] " before a checked command, " (disabled)"
// after a disabled one.
std::vector<std::string> menu_lines(const menu_item& root);

// The item at `path` below `root`: names joined by "/".
const menu_item* find_menu_item(const menu_item& root, std::string_view path);

}  // namespace tallyscope::standin
