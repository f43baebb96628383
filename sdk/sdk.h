#pragma once
// Everything of the host/component contract in one include. The rules a component author needs
// before any interface:
//
// - One thread. The host calls the entry table, the init and quit hooks, every notification and
//   every menu command on its main thread, one call at a time, and a timer without a window ticks
//   through that thread's message loop. A component takes no lock; a menu command that may be
//   run from elsewhere asks the host's main-thread check first and does nothing off that thread.
// - Static single instances. Every service a module registers is one object that lives as long
//   as the module; its factory hands out that object, never a new one.
// - Reference counting that does nothing. Such a static service answers 1 to service_add_ref and
//   service_release and is never deleted; service_ptr_t still counts, so the host's own objects
//   (a track, a looked-up service) are released when the pointer lets go.
// - Before the services are available. The entry point, the entry table (get_version,
//   get_service_list, set_library_path, set_config, get_config, services_init, is_debug) and the
//   factories may be called at any time. Host services are there only between services_init(true)
//   and services_init(false): outside that span a component prints nothing and takes the
//   main-thread check as true.
// - Who owns which text. A text the host lends (a track's field, a playlist name, a path, a
//   failure's message) is valid for the call only: copy what is kept. A text one side fills for
//   the other goes through a string_base that the caller owns, so each side's memory stays with
//   that side. Every text is UTF-8.
// - No exception crosses the module's boundary where host and module have their own runtimes
//   (Windows): the module hands failures to the host's failure sink instead (host_failure_sink.h).
// - Lent objects raise nothing. Every operation of an object that one side lends the other for a
//   call (a string to fill, a stream, an abort token, a list of tracks, a set of indexes, stream
//   information) is noexcept and says by its result when it could not do what was asked.

#include "componentversion.h"
#include "config_object.h"
#include "console.h"
#include "core_version_info.h"
#include "entry.h"
#include "exceptions.h"
#include "guid.h"
#include "host_api.h"
#include "host_failure_sink.h"
#include "initquit.h"
#include "library_callback.h"
#include "mainmenu.h"
#include "metadb.h"
#include "play_callback.h"
#include "playback_statistics_collector.h"
#include "playlist_callback.h"
#include "playlist_manager.h"
#include "service.h"
#include "stream.h"
#include "string_base.h"
