/*
 * Builds the module's menu as a tree and reads it back as lines or by path. build_help_menu asks
 * the module for its groups and commands, files the items in a map under their parent's GUID,
 * lifts the items of sections into the parent group, and lets fill draw the tree out of that map
 * from Help downwards. Sections can be merged only once the commands are in the map, and what fill
 * leaves there was not reached and is reported.
 */
#include "main_menu.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "string_base.h"

namespace tallyscope::standin {

namespace {

// What sorts an item within its group: the sort priority, then the place of its service in
// the module's registration order, then its index in its command set.
struct placed_item {
    std::uint32_t priority;
    std::size_t position;
    std::uint32_t index;
    GUID group;  // the group it opens, for submenus
    menu_item item;
};

struct group_info {
    GUID parent;
    std::uint32_t priority;
    std::size_t position;
    std::string name;
    bool popup;
};

using groups_by_guid = std::map<GUID, group_info>;
using items_by_parent = std::map<GUID, std::vector<placed_item>>;

std::string text_of(const GUID& guid) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "{";
    auto hex = [&](std::uint32_t value, int width) {
        // Goes from the highest digit down, so leading zeros are kept: with width 4 the shifts are
        // 12, 8, 4 and 0, and 0xAB gives "00AB".
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            text += digits[(value >> shift) & 15];
    };
    hex(guid.Data1, 8);
    text += '-';
    hex(guid.Data2, 4);
    text += '-';
    hex(guid.Data3, 4);
    text += '-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2) text += '-';
        hex(guid.Data4[i], 2);
    }
    return text + "}";
}

groups_by_guid collect_groups(const service_registry& registry, host_guard& guard) {
    groups_by_guid groups;
    for (auto& entry : registry.module_services<mainmenu_group>()) {
        guard.run("building the menu", [&] {
            group_info info{entry.service->get_parent(),
                            entry.service->get_sort_priority(),
                            entry.position,
                            {},
                            false};
            if (auto popup = service_query_t<mainmenu_group_popup>(entry.service.get())) {
                string8 name;
                popup->get_display_string(name);
                info.name = name.str();
                info.popup = true;
            }
            // emplace keeps the entry that is there, so of two groups with the same GUID the one
            // registered first counts.
            groups.emplace(entry.service->get_guid(), std::move(info));
        });
    }
    return groups;
}

void collect_commands(const service_registry& registry, host_guard& guard, items_by_parent& items) {
    for (auto& entry : registry.module_services<mainmenu_commands>()) {
        guard.run("building the menu", [&] {
            mainmenu_commands& set = *entry.service;
            const GUID parent = set.get_parent();
            const std::uint32_t priority = set.get_sort_priority();
            const std::uint32_t count = set.get_command_count();
            for (std::uint32_t index = 0; index < count; ++index) {
                string8 text;
                std::uint32_t flags = 0;
                if (!set.get_display(index, text, flags)) continue;  // hidden
                menu_item item;
                item.name = text.str();
                item.commands = entry.service;
                item.index = index;
                item.checked = (flags & mainmenu_commands::flag_checked) != 0;
                item.disabled = (flags & mainmenu_commands::flag_disabled) != 0;
                // The commands of a set share its priority and position, so only the index orders
                // them among themselves. A command opens no group, hence the null GUID, which fill
                // does not read for it.
                items[parent].push_back(
                    {priority, entry.position, index, null_guid, std::move(item)});
            }
        });
    }
}

// Deeper than this the module's groups must be parents of each other in a circle.
constexpr int max_depth = 32;

// A group that is not a popup is a section of its parent: its items stand in the parent.
void merge_sections(const groups_by_guid& groups, items_by_parent& items) {
    // One round may not be enough, as the groups come in GUID order: if section A lies in section
    // B and B is visited first, A's items reach B too late and move on in the next round. The
    // limit ends the loop for sections that are each other's parents.
    for (int round = 0; round < max_depth; ++round) {
        bool moved = false;
        for (const auto& [guid, info] : groups) {
            auto own = items.find(guid);
            // For a section that is its own parent, a move would only put the items back and ask
            // for another round.
            if (info.popup || own == items.end() || guid == info.parent) continue;
            auto section = std::move(own->second);
            items.erase(own);
            auto& parent = items[info.parent];
            // The items keep their own priority and are later sorted among the parent's; the
            // section's priority plays no part.
            parent.insert(parent.end(), std::make_move_iterator(section.begin()),
                          std::make_move_iterator(section.end()));
            moved = true;
        }
        if (!moved) return;
    }
}

// Fills `group`'s children from `items`, taking them out of it.
void fill(menu_item& group, const GUID& guid, items_by_parent& items, int depth) {
    auto found = items.find(guid);
    if (found == items.end() || depth > max_depth) return;
    auto placed = std::move(found->second);
    // Taking the entry out before going down ends the recursion when a group comes up again below
    // itself: the second search finds nothing.
    items.erase(found);
    std::stable_sort(placed.begin(), placed.end(), [](const placed_item& a, const placed_item& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        // Positions are counted over all the module's services, not per class, so submenus and
        // command sets of equal priority can be compared.
        if (a.position != b.position) return a.position < b.position;
        return a.index < b.index;
    });
    for (auto& entry : placed) {
        if (entry.item.is_group) fill(entry.item, entry.group, items, depth + 1);
        group.children.push_back(std::move(entry.item));
    }
}

}  // namespace

menu_item build_help_menu(const service_registry& registry, host_guard& guard) {
    items_by_parent items;
    const groups_by_guid groups = collect_groups(registry, guard);
    for (const auto& [guid, info] : groups) {
        if (!info.popup) continue;
        menu_item item;
        item.name = info.name;
        item.is_group = true;
        items[info.parent].push_back({info.priority, info.position, 0, guid, std::move(item)});
    }
    collect_commands(registry, guard, items);
    merge_sections(groups, items);
    menu_item help;
    help.name = "Help";
    help.is_group = true;
    fill(help, mainmenu_groups::help, items, 0);
    // Counts direct items only: a submenu with three commands under an unknown group gives two
    // messages, one for the submenu and one for its three commands.
    for (const auto& [parent, orphans] : items)
        if (!orphans.empty())
            guard.output().message("host: the menu leaves out " + std::to_string(orphans.size()) +
                                   " item(s) whose parent group " + text_of(parent) +
                                   " the host does not know");
    return help;
}

std::vector<std::string> menu_lines(const menu_item& root) {
    std::vector<std::string> lines;
    // The lambda is passed to itself as self so that it can recurse. The root stands at depth 0,
    // so "Help" is the first line and its children are indented by two spaces.
    auto walk = [&](const auto& self, const menu_item& item, std::size_t depth) -> void {
        std::string line(depth * 2, ' ');
        if (item.checked) line += "[x] ";
        line += item.name;
        if (item.disabled) line += " (disabled)";
        lines.push_back(std::move(line));
        for (const auto& child : item.children) self(self, child, depth + 1);
    };
    walk(walk, root, 0);
    return lines;
}

// An empty path gives the root, and a slash at the end changes nothing. Among children of the same
// name the first wins, and a name that holds "/" cannot be reached. The result points into root's
// tree and must not outlive it.
const menu_item* find_menu_item(const menu_item& root, std::string_view path) {
    const menu_item* at = &root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const auto next = std::find_if(at->children.begin(), at->children.end(),
                                       [&](const menu_item& child) { return child.name == name; });
        if (next == at->children.end()) return nullptr;
        at = &*next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

}  // namespace tallyscope::standin
