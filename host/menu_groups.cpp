#include "menu_groups.h"

namespace tallyscope {

bool mainmenu_group_popup_impl::service_query(service_base*& out, const GUID& guid) {
    if (guid != mainmenu_group_popup::class_guid && guid != mainmenu_group::class_guid)
        return false;
    out = static_cast<mainmenu_group_popup*>(this);
    return true;
}

}  // namespace tallyscope
