/*
 * Carries media library changes to a component that implements the service; track lists are lent
 * for the call, so kept handles need their own reference.
 */
#pragma once

#include "metadb.h"
#include "service.h"

// Media library notifications.
class library_callback : public service_base {
  public:
    static constexpr GUID class_guid = "{9A08B50F-E8C6-40C0-88C3-7530CF2C3115}"_guid;
    virtual void on_items_added(const metadb_handle_list_cref& items) = 0;
    virtual void on_items_removed(const metadb_handle_list_cref& items) = 0;
    virtual void on_items_modified(const metadb_handle_list_cref& items) = 0;
};
