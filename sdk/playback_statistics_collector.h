#pragma once

#include "metadb.h"
#include "service.h"

// Told once per track that counts as played.
class playback_statistics_collector : public service_base {
  public:
    static constexpr GUID class_guid = "{97215C5E-7228-4237-B52C-A2B5504EF726}"_guid;
    virtual void on_item_played(metadb_handle* track) = 0;
};
