/*
 * Builds the about text from the same row tables the menu uses, so an added row appears in both.
 */
#include "componentversion_myimpl.h"

#include "menu_commands.h"

namespace tallyscope {

namespace {

// The host's name of the menu our submenu sits in.
constexpr std::string_view help_menu_name = "Help";

// The line feed goes before a line, so the text never ends in one.
void add_line(std::string& text, std::string_view line) {
    if (!text.empty()) text += '\n';
    text += line;
}

// The steps "Help" and "Reset" give "Menu | Help | Reset".
std::string menu_path(std::initializer_list<std::string_view> steps) {
    std::string path = "Menu";
    for (auto step : steps) {
        path += " | ";
        path += step;
    }
    return path;
}

}  // namespace

// Fixed when this file is compiled: a build that doesn't recompile it keeps the old stamp.
std::string build_stamp() { return std::string(__DATE__) + " " + __TIME__; }

std::string about_text() {
    std::string text;
    add_line(text, std::string(component_name) + " v" + std::string(component_version));
    // Together with the line feed of the next add_line this makes one blank line.
    text += '\n';
    add_line(text, "Build: " + build_stamp());
    text += '\n';
    add_line(text, "Mainmenu commands:");
    for (const auto& row : report_command_rows)
        add_line(text, menu_path({help_menu_name, submenu_group.name, row.name}));
    for (const auto& row : reset_command_rows)
        add_line(text, menu_path({help_menu_name, submenu_group.name, reset_submenu_group.name,
                                  row.name}));
    for (const auto& row : monitor_command_rows)
        add_line(text, menu_path({help_menu_name, submenu_group.name, row.name}) + " (ON/OFF)");
    return text;
}

}  // namespace tallyscope
