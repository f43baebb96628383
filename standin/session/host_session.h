#pragma once
// The stand-in host: what the player host does for a module. A session begins with start: load the
// module by file name, find its entry point, check its entry table, give it its path, switch its
// services on, take its service list, restore its configuration and call its init hooks. It ends
// with quit: stop playback, call the quit hooks, save the configuration, switch the services off
// and unload. In between the host answers the module's questions, delivers notifications, lets
// time pass and runs menu commands. Its own state (settings, playlists, tracks) outlives a
// restart; the module's does not.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config_store.h"
#include "confirmations.h"
#include "entry.h"
#include "history_journal.h"
#include "host_guard.h"
#include "host_interface.h"
#include "host_output.h"
#include "host_service_set.h"
#include "host_state.h"
#include "initquit.h"
#include "module_library.h"
#include "notifier.h"
#include "operating_system.h"
#include "player.h"
#include "playlists.h"
#include "real_time_pace.h"
#include "service_registry.h"
#include "time_source.h"
#include "track.h"

namespace tallyscope::standin {

// The module could not be loaded as one: the file, its entry point or its entry table.
class start_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct host_options {
    std::filesystem::path module_file;
    std::filesystem::path profile_folder;
    // The profile folder as the module is told it.
    std::string profile_path;
    std::string version_text;
    // Host time is real time: on Windows the module talks to the real system (its timer ticks
    // through the message loop, its boxes are real windows, the clock and version are the
    // system's); elsewhere the substitute's seconds pass at the pace of real ones.
    bool real_time = false;
    // The program's command that runs the session, as the listening history records it.
    std::string program_command = "run";
    // Whether the plays go into the profile's listening history.
    bool keep_listening_history = true;
    // Whether the session saves the store at quit and keeps aside one it cannot restore; a look
    // at the totals leaves the store exactly as it was.
    bool save_store = true;
};

class host_session {
  public:
    host_session(const host_options& options, host_output& output);
    host_session(const host_session&) = delete;
    host_session& operator=(const host_session&) = delete;
    // A session that still runs quits.
    ~host_session();

    bool running() const noexcept { return module_ != nullptr; }
    // start_error when the module cannot be loaded; the host then stays stopped.
    void start();
    void quit();
    void restart();
    // Saves the store while the session goes on, as a long session does now and then, so that a
    // crash loses only what came after; quit saves it too.
    void save_store();

    // One second after another passes: the module's timers fire, then the player moves on.
    void let_seconds_pass(std::uint64_t seconds);
    void set_time_source(time_source& time) noexcept { time_ = &time; }
    // The module's services-available switch.
    void switch_services(bool available);
    // Offers the host's own services of a class, or withholds them.
    void offer_host_services(const GUID& class_guid, bool offered) {
        registry_.offer_host_services(class_guid, offered);
    }

    // A track by its name, created at its first definition; its fields are replaced at each.
    track& define_track(const std::string& name, const field_map& fields);
    track* find_track(std::string_view name);
    // Drops the track `name`, so that a long run keeps nothing of the tracks it has done with;
    // false, and the track kept, when it is loaded or the module holds a reference to it.
    bool forget_track(std::string_view name);

    // The menu below Help, as lines for standard error.
    std::vector<std::string> menu_text();
    // Runs the command at `path` below Help, on a thread of its own when `on_worker`.
    void run_menu_command(std::string_view path, bool on_worker);

    host_state& settings() noexcept { return settings_; }
    player& playback() noexcept { return player_; }
    playlists& lists() noexcept { return playlists_; }
    notifier& notifications() noexcept { return notifier_; }
    confirmations& answers() noexcept { return confirmations_; }
    operating_system& system() noexcept { return system_; }
    host_output& output() noexcept { return output_; }
    const config_store& store() const noexcept { return store_; }

    // Whether a save failed, and how often the module broke the contract.
    bool save_failed() const noexcept { return save_failed_; }
    // Whether a play could not be recorded in the listening history.
    bool history_failed() const noexcept { return journal_ && journal_->failed(); }
    unsigned module_faults() const noexcept { return guard_.module_faults(); }

  private:
    struct loaded_module;

    void require_running(const char* what) const;
    // The module file loaded, with its entry table checked; start_error when it is not a module.
    std::unique_ptr<loaded_module> load_module();
    // The module loaded, its services on and its service list taken; and the way back.
    void begin_module();
    void unload_module();
    void announce();
    // False when the module took part of a store that then failed to read, and must start again.
    bool restore();
    void keep_unreadable_store_aside(const std::string& reason);
    void save();
    void message(const std::string& text) { output_.message("host: " + text); }

    host_options options_;
    host_output& output_;
    host_guard guard_;
    host_state settings_;
    confirmations confirmations_;
    operating_system system_;
    real_time_pace pace_;
    time_source* time_;
    service_registry registry_;
    host_interface api_;
    notifier notifier_;
    player player_;
    playlists playlists_;
    host_service_set host_services_;
    config_store store_;
    std::unique_ptr<history_journal> journal_;
    std::map<std::string, std::unique_ptr<track>, std::less<>> tracks_;
    std::unique_ptr<loaded_module> module_;
    // A store that could not be read, and was not moved aside, is never overwritten.
    bool store_protected_ = false;
    // What the session found of the store at start: one at all, and where it was kept aside.
    bool store_found_ = false;
    std::filesystem::path kept_aside_;
    bool save_failed_ = false;
};

}  // namespace tallyscope::standin
