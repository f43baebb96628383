/*
 * Receives the host's item-played notification and tallies it in the store, writing monitor lines
 * through the host services; both are held by reference and must outlive the object.
 */
#pragma once

#include "host_services.h"
#include "playback_statistics_collector.h"
#include "service.h"
#include "store.h"

namespace tallyscope {

// Counts the tracks the host reports as played.
class playback_statistics_collector_tallyscope final
    : public service_static<playback_statistics_collector> {
  public:
    playback_statistics_collector_tallyscope(store& s, host_services& host) noexcept
        : store_(s), host_(host) {}

    void on_item_played(metadb_handle* track) override;

  private:
    store& store_;
    host_services& host_;
};

}  // namespace tallyscope
