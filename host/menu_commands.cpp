/*
 * Answers the host's questions about a command set from its rows and passes execution to the set's
 * action. Indexes come from the caller, so each is checked before it reaches a row or the action.
 */
#include "menu_commands.h"

namespace tallyscope {

std::uint32_t mainmenu_commands_table::get_command_count() {
    return static_cast<std::uint32_t>(set_.commands.size());
}

GUID mainmenu_commands_table::get_command(std::uint32_t index) {
    return in_range(index) ? set_.commands[index].guid : null_guid;
}

void mainmenu_commands_table::get_name(std::uint32_t index, string_base& out) {
    if (in_range(index)) out.set_string(set_.commands[index].name);
}

bool mainmenu_commands_table::get_description(std::uint32_t index, string_base& out) {
    if (!in_range(index)) return false;
    out.set_string(set_.commands[index].description);
    return true;
}

// Returns true beyond the set too, with flags at 0 and the text untouched.
bool mainmenu_commands_table::get_display(std::uint32_t index, string_base& text,
                                          std::uint32_t& flags) {
    flags = 0;
    get_name(index, text);
    if (in_range(index)) flags = display_flags(index);
    return true;
}

void mainmenu_commands_table::execute(std::uint32_t index, service_ptr) {
    if (in_range(index)) run_(index, values_, services_);
}

// Called only for an index in range; a set with a state to show overrides it.
std::uint32_t mainmenu_commands_table::display_flags(std::uint32_t) { return 0; }

}  // namespace tallyscope
