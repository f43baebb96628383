#include "track_fields.h"

namespace tallyscope {

namespace {

class metadb_lock_guard {
  public:
    explicit metadb_lock_guard(metadb_handle& track) : track_(track) { track_.metadb_lock(); }
    ~metadb_lock_guard() { track_.metadb_unlock(); }
    metadb_lock_guard(const metadb_lock_guard&) = delete;
    metadb_lock_guard& operator=(const metadb_lock_guard&) = delete;

  private:
    metadb_handle& track_;
};

}  // namespace

track_fields read_track_fields(const host_services& host, metadb_handle& track) {
    track_fields fields;
    // Outside the lock's scope, so that on every path the scripts go after the unlock.
    std::array<titleformat_object_ptr, track_field_scripts.size()> scripts;
    {
        const metadb_lock_guard lock(track);
        const auto compiler = host.get_single<titleformat_compiler>();
        for (std::size_t i = 0; i < scripts.size(); ++i)
            scripts[i] = host_services::compile_script(*compiler, track_field_scripts[i]);
        // The success flag is not consulted: whatever text the host produced is used.
        for (std::size_t i = 0; i < scripts.size(); ++i)
            track.format_title(nullptr, fields.texts_[i], scripts[i], nullptr);
    }
    for (auto& script : scripts) script.release();
    return fields;
}

}  // namespace tallyscope
