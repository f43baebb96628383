#pragma once

#include "host_services.h"
#include "metadb.h"
#include "store.h"

namespace tallyscope {

// What a track that starts adds, after the play callback has counted it: its fields are read,
// classified and added to the running sums of both scopes, and the averages recomputed. A host
// failure while the fields are read ("Service not found", "Bug check") leaves here before any
// sum moves, with the track's metadata lock released.
void sample_new_track(store& s, const host_services& host, metadb_handle& track);

}  // namespace tallyscope
