#pragma once

#include "host_services.h"
#include "library_callback.h"
#include "service.h"
#include "store.h"

namespace tallyscope {

// Counts media-library notifications and adds up the tracks each one carried.
class library_callback_tallyscope final : public service_static<library_callback> {
  public:
    library_callback_tallyscope(store& s, host_services& host) noexcept : store_(s), host_(host) {}

    void on_items_added(const metadb_handle_list_cref& items) override;
    void on_items_removed(const metadb_handle_list_cref& items) override;
    void on_items_modified(const metadb_handle_list_cref& items) override;

  private:
    store& store_;
    host_services& host_;
};

}  // namespace tallyscope
