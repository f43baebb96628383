/*
 * Accepts a submenu object under the popup group's id or the plain group's; for other ids it
 * returns false and leaves `out` untouched.
 */
#include "menu_groups.h"

namespace tallyscope {

bool answer_as_popup(mainmenu_group_popup& self, service_base*& out, const GUID& guid) noexcept {
    if (guid != mainmenu_group_popup::class_guid && guid != mainmenu_group::class_guid)
        return false;
    out = &self;
    return true;
}

}  // namespace tallyscope
