#pragma once
// The component's two submenus: "Tallyscope to console" under the host's Help menu, and "Reset"
// inside it.

#include <array>
#include <cstdint>
#include <string_view>

#include "mainmenu.h"
#include "service.h"

namespace tallyscope {

struct popup_group_row {
    GUID guid;
    GUID parent;
    std::uint32_t sort_priority;
    std::string_view name;
};

namespace menu_guids {
inline constexpr GUID submenu = "{528A79E4-4C53-4BA9-82BE-A2CA35BF16D2}"_guid;
inline constexpr GUID reset_submenu = "{D2094CAD-BB6E-4349-B89C-5DEBF8D86612}"_guid;
}  // namespace menu_guids

// clang-format off
inline constexpr std::array<popup_group_row, 2> popup_groups{{
    {menu_guids::submenu, mainmenu_groups::help, mainmenu_commands::sort_priority_dontcare, "Tallyscope to console"},
    {menu_guids::reset_submenu, menu_guids::submenu, mainmenu_commands::sort_priority_last, "Reset"},
}};
// clang-format on
inline constexpr const popup_group_row& submenu_group = popup_groups[0];
inline constexpr const popup_group_row& reset_submenu_group = popup_groups[1];

// A popup group answers as both a popup group and a plain group, since the host asks for either.
bool answer_as_popup(mainmenu_group_popup& self, service_base*& out, const GUID& guid) noexcept;

// A named submenu.
class mainmenu_group_popup_impl final : public service_static<mainmenu_group_popup> {
  public:
    explicit mainmenu_group_popup_impl(const popup_group_row& row) noexcept : row_(row) {}

    bool service_query(service_base*& out, const GUID& guid) override {
        return answer_as_popup(*this, out, guid);
    }
    GUID get_guid() override { return row_.guid; }
    GUID get_parent() override { return row_.parent; }
    std::uint32_t get_sort_priority() override { return row_.sort_priority; }
    void get_display_string(string_base& out) override { out.set_string(row_.name); }

  private:
    const popup_group_row& row_;
};

}  // namespace tallyscope
