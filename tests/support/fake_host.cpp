/*
 * Answers the component's service lookups from a registry that maps a class GUID to a list of
 * object pointers. The constructor fills it with the host's own members, and tests then add,
 * remove or duplicate entries to change what a lookup finds. The registry does not own the
 * objects, so removing an entry destroys nothing.
 */
#include "fake_host.h"

#include <algorithm>

namespace tallyscope::testing {

bool fake_version_info::service_query(service_base*& out, const GUID& guid) {
    if (guid == core_version_info::class_guid ||
        (offers_extension && guid == core_version_info_v2::class_guid)) {
        out = static_cast<core_version_info*>(this);
        // Counts the reference that the caller receives through out; on a refusal neither the
        // count nor out changes.
        ++references;
        return true;
    }
    return false;
}

const char* fake_version_info::get_version_string() {
    // Kept in a member so that the returned pointer outlives the call; the next call overwrites
    // it. Version 1.1.11 gives "host v1.1.11".
    display_text_ = "host v" + version_text;
    return display_text_.c_str();
}

bool fake_playback_control::is_playing() {
    queries.emplace_back("is_playing");
    return playing;
}

bool fake_playback_control::is_paused() {
    queries.emplace_back("is_paused");
    return paused;
}

bool fake_playback_control::get_stop_after_current() {
    queries.emplace_back("get_stop_after_current");
    return stop_after_current;
}

void fake_config_object::get_data(stream_writer& out, abort_callback& abort) const {
    // With no bytes the stream is not written to at all, which a reader sees as missing data.
    if (!bytes.empty()) out.write(bytes.data(), bytes.size(), abort);
}

// The version service is listed under the base GUID, so its extension is reached through
// service_query. The three settings share one class GUID and form a single list in this order.
fake_host::fake_host() {
    add(console);
    add(core_version_info::class_guid, version);
    add(playback);
    add(playlists);
    add(cursor_follows_playback);
    add(playback_follows_cursor);
    add(always_on_top);
    add(compiler);
}

std::size_t fake_host::service_count(const GUID& class_guid) {
    const auto found = registry_.find(class_guid);
    return found == registry_.end() ? 0 : found->second.size();
}

bool fake_host::service_create(service_ptr& out, const GUID& class_guid, std::size_t index) {
    const auto found = registry_.find(class_guid);
    if (found == registry_.end() || index >= found->second.size()) return false;
    out = found->second[index];
    return true;
}

bool fake_host::is_main_thread() {
    ++main_thread_queries;
    return main_thread;
}

void fake_host::add(const GUID& class_guid, service_base& service) {
    registry_[class_guid].push_back(&service);
}

// Matches by address and removes one entry, so an object registered twice stays registered once.
void fake_host::remove(const GUID& class_guid, const service_base& service) {
    auto& list = registry_[class_guid];
    const auto found = std::find(list.begin(), list.end(), &service);
    if (found != list.end()) list.erase(found);
}

void fake_host::remove_all(const GUID& class_guid) { registry_.erase(class_guid); }

void fake_host::duplicate(const GUID& class_guid) {
    auto& list = registry_[class_guid];
    // The same pointer is listed twice, so the count rises to 2 with no second object; an empty
    // class stays empty.
    if (!list.empty()) list.push_back(list.front());
}

}  // namespace tallyscope::testing
