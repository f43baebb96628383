/*
 * Builds the Help menu from fake registrations and checks its printed lines, the lookup of items
 * by path and the message about items left out. A test adds popups and command sets, which are
 * linked through `head_` into a list of factories; `build` hands that list to the registry and
 * makes the menu from it. The fakes answer with the values they were made with, and a command set
 * also records the indexes it is executed with, so a test can follow a menu item back to its
 * command.
 */
#include "main_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_output.h"

namespace tallyscope::standin {
namespace {

// Keeps messages for the checks and drops console lines, which these tests do not look at.
class silent_output final : public host_output {
  public:
    void console_line(std::string_view) override {}
    void message(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

class popup final : public service_static<mainmenu_group_popup> {
  public:
    popup(GUID guid, GUID parent, std::uint32_t priority, std::string name)
        : guid_(guid), parent_(parent), priority_(priority), name_(std::move(name)) {}
    // The popup is registered under the GUID of `mainmenu_group`, while `service_static` is given
    // the popup type. So the group's GUID is answered here, with a pointer cast to that very type,
    // and other GUIDs are left to `service_static`.
    bool service_query(service_base*& out, const GUID& guid) override {
        if (guid != mainmenu_group::class_guid) return service_static::service_query(out, guid);
        out = static_cast<mainmenu_group*>(this);
        return true;
    }
    GUID get_guid() override { return guid_; }
    GUID get_parent() override { return parent_; }
    std::uint32_t get_sort_priority() override { return priority_; }
    void get_display_string(string_base& out) override { out.set_string(name_); }

  private:
    GUID guid_, parent_;
    std::uint32_t priority_;
    std::string name_;
};

class commands final : public service_static<mainmenu_commands> {
  public:
    commands(GUID parent, std::uint32_t priority, std::vector<std::string> names)
        : parent_(parent), priority_(priority), names_(std::move(names)) {}
    std::uint32_t get_command_count() override { return static_cast<std::uint32_t>(names_.size()); }
    // Each command has the same null GUID, so the tests tell commands apart by their index in the
    // set.
    GUID get_command(std::uint32_t) override { return null_guid; }
    void get_name(std::uint32_t index, string_base& out) override {
        out.set_string(names_.at(index));
    }
    bool get_description(std::uint32_t, string_base&) override { return false; }
    GUID get_parent() override { return parent_; }
    std::uint32_t get_sort_priority() override { return priority_; }
    // Returning false is how a command keeps itself out of the menu; its text is then left unset.
    bool get_display(std::uint32_t index, string_base& text, std::uint32_t& flags) override {
        flags = index == checked ? std::uint32_t{flag_checked} : 0u;
        if (index == hidden) return false;
        get_name(index, text);
        return true;
    }
    void execute(std::uint32_t index, service_ptr) override { executed.push_back(index); }

    // 99 lies past the end of each set made here, so by default no command is checked or hidden.
    std::uint32_t checked = 99, hidden = 99;
    std::vector<std::uint32_t> executed;

  private:
    GUID parent_;
    std::uint32_t priority_;
    std::vector<std::string> names_;
};

constexpr GUID top = "{528A79E4-4C53-4BA9-82BE-A2CA35BF16D2}"_guid;
constexpr GUID sub = "{D2094CAD-BB6E-4349-B89C-5DEBF8D86612}"_guid;
// No test adds a popup with this GUID, so a command set placed under it has a parent that cannot
// be found.
constexpr GUID nowhere = "{00000000-0000-0000-0000-000000000001}"_guid;

// Deletes through the concrete type, as service_base has no public destructor.
using owned_service = std::unique_ptr<service_base, void (*)(service_base*)>;
// The lambda captures nothing, so it converts to the plain function pointer that `owned_service`
// holds. The concrete type lives on in the cast inside it, which lets services of different types
// share one vector.
template <class Service>
owned_service owned(Service* service) {
    return {service, [](service_base* p) { delete static_cast<Service*>(p); }};
}

// A module's registrations as the host walks them: the list runs from the last back to the first.
class menu_test : public ::testing::Test {
  protected:
    template <class Service, class... Args>
    Service& add(const GUID& class_guid, Args&&... args) {
        // The service is owned before its factory is made from it, and the factory takes `head_`
        // to link itself into the list.
        auto* service = new Service(std::forward<Args>(args)...);
        services_.push_back(owned(service));
        factories_.push_back(std::make_unique<service_factory_static>(class_guid, head_, *service));
        return *service;
    }
    commands& add_commands(GUID parent, std::uint32_t priority, std::vector<std::string> names) {
        return add<commands>(mainmenu_commands::class_guid, parent, priority, std::move(names));
    }
    void add_popup(GUID guid, GUID parent, std::uint32_t priority, std::string name) {
        add<popup>(mainmenu_group::class_guid, guid, parent, priority, std::move(name));
    }
    // The registry gets the list as `head_` stands now, so a test adds its services before this
    // call.
    menu_item build() {
        registry_.take_module_services(head_);
        return build_help_menu(registry_, guard_);
    }

    silent_output output_;
    host_guard guard_{output_};
    service_registry registry_;
    service_factory_base* head_ = nullptr;
    // Declared before `factories_` and so destroyed after it: the factories go first, while the
    // services they were made with still exist.
    std::vector<owned_service> services_;
    std::vector<std::unique_ptr<service_factory_static>> factories_;
};

TEST_F(menu_test, orders_by_priority_then_registration_and_shows_the_check_mark) {
    // Added before its parent popup, as "Early" is added after it. Whichever way the list is
    // walked, some child is met before its parent, and the menu must still come out whole.
    add_commands(top, 0x80000000u, {"First", "Second"});
    add_popup(top, mainmenu_groups::help, 0x80000000u, "Top");
    commands& resets = add_commands(sub, 0x80000000u, {"Reset one", "Reset all"});
    add_popup(sub, top, 0xFFFFFFFFu, "Reset");
    commands& toggle = add_commands(top, 0xFFFFFFFFu, {"Toggle", "Hidden"});
    toggle.checked = 0;
    toggle.hidden = 1;
    add_commands(top, 0x10000u, {"Early"});

    const menu_item help = build();
    // Under "Top" the priorities 0x10000, 0x80000000 and 0xFFFFFFFF give the order. "Reset" and
    // "Toggle" tie at the last, and "Reset" comes first because it was registered first, although
    // the list is walked from its other end.
    EXPECT_EQ(menu_lines(help),
              (std::vector<std::string>{"Help", "  Top", "    Early", "    First", "    Second",
                                        "    Reset", "      Reset one", "      Reset all",
                                        "    [x] Toggle"}));
    EXPECT_TRUE(output_.messages.empty());

    // A path starts below "Help" and names each level, so "Reset" alone finds nothing further
    // down. The index is the one within the command's own set: "Reset all" is 1.
    const menu_item* all = find_menu_item(help, "Top/Reset/Reset all");
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(all->is_group);
    all->commands->execute(all->index, service_ptr());
    EXPECT_EQ(resets.executed, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(find_menu_item(help, "Top/Reset")->is_group);
    EXPECT_EQ(find_menu_item(help, "Top/Hidden"), nullptr);
    EXPECT_EQ(find_menu_item(help, "Reset"), nullptr);
}

TEST_F(menu_test, says_which_items_have_no_known_parent) {
    add_commands(nowhere, 0, {"Lost"});
    const menu_item help = build();
    EXPECT_TRUE(help.children.empty());
    ASSERT_EQ(output_.messages.size(), 1u);
    EXPECT_EQ(output_.messages[0],
              "host: the menu leaves out 1 item(s) whose parent group "
              "{00000000-0000-0000-0000-000000000001} the host does not know");
}

}  // namespace
}  // namespace tallyscope::standin
