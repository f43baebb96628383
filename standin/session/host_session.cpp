/*
 * Drives a module through its life: load it, switch its services on, restore its configuration,
 * run its init hooks, and undo all that at quit. module_ is the shared state that tells whether a
 * session runs: it is set once a module has loaded and checked out, and reset at unload. Calls on
 * the module's objects go through guard_.run, and restore and save take a false result from it as
 * a failure. What restore finds out about the store (store_found_, kept_aside_, store_protected_)
 * decides later what save may overwrite and what it says when it fails. Between start and quit,
 * let_seconds_pass moves the module's timers and the player on together.
 */
#include "host_session.h"

#include <system_error>
#include <thread>

#include "command_failed.h"
#include "componentversion.h"
#include "main_menu.h"
#include "memory_stream.h"
#include "plain_seconds.h"
#include "store_reader.h"
#include "string_base.h"
#include "text_conversions.h"

namespace tallyscope::standin {

// What belongs to one load of the module and goes with it at unload. client and the hooks point
// into the module's code, so they are of use only while library holds it. Members are destroyed in
// reverse order, so hooks, declared after library, gives up its references first.
struct host_session::loaded_module {
    std::filesystem::path file;
    std::string name;
    std::unique_ptr<module_library> library;
    foobar2000_client* client = nullptr;
    std::vector<service_ptr_t<initquit>> hooks;
};

// time_ points at the pacing clock only when real time is asked for and the system is a
// substitute; otherwise the system itself tells the time. It holds the address of another member,
// which is one reason why the class cannot be copied.
host_session::host_session(const host_options& options, host_output& output)
    : options_(options),
      output_(output),
      guard_(output),
      confirmations_(output),
      system_(confirmations_, options.real_time ? system_kind::real : system_kind::substitute),
      pace_(system_),
      time_(options.real_time && system_.substitute() ? static_cast<time_source*>(&pace_)
                                                      : &system_),
      api_(registry_, settings_),
      notifier_(guard_),
      player_(notifier_, settings_.stop_after_current),
      host_services_(registry_, output, settings_, player_),
      store_(options.profile_folder,
             path_to_utf8(locate_module_file(options.module_file).filename())) {
    registry_.add_host_service(host_failure_sink::class_guid, guard_.failure_sink());
    settings_.profile_path = options.profile_path;
    settings_.next_version_text = options.version_text;
    if (options.keep_listening_history)
        journal_ = make_history_journal(options.profile_folder, options.program_command, output);
    // The player gets a plain pointer, which is null when no history is kept or the build has
    // none; the session stays the owner.
    player_.keep_journal(journal_.get());
}

host_session::~host_session() {
    if (running()) quit();
}

void host_session::require_running(const char* what) const {
    if (!running()) throw command_failed(std::string("no session is running to ") + what);
}

// Builds the module in a local pointer and hands it over only when every check has passed. A
// start_error on the way therefore releases the library and leaves module_ null, so the host stays
// stopped.
std::unique_ptr<host_session::loaded_module> host_session::load_module() {
    auto loaded = std::make_unique<loaded_module>();
    std::error_code error;
    loaded->file = locate_module_file(options_.module_file);
    loaded->name = path_to_utf8(loaded->file.filename());
    const std::string shown = path_to_utf8(options_.module_file);
    try {
        loaded->library = std::make_unique<module_library>(loaded->file);
    } catch (const load_error& failure) {
        throw start_error("cannot load the module " + shown + ": " + failure.what());
    }
    // Before the module runs any of its code that the host calls.
    loaded->library->use_system(system_);
    const auto entry = loaded->library->find(foobar2000_get_interface_name);
    if (!entry)
        throw start_error("the module " + shown + " exports no " + foobar2000_get_interface_name);
    const auto get_interface = reinterpret_cast<foobar2000_get_interface_t>(entry);
    foobar2000_client* client = nullptr;
    guard_.run(foobar2000_get_interface_name,
               [&] { client = get_interface(&api_, loaded->library->handle()); });
    // client starts as null, so this one check covers both an entry point that returned null and a
    // call that failed before it assigned anything.
    if (!client) throw start_error("the module " + shown + " returned no entry table");
    std::uint32_t version = 0;
    guard_.run("get_version", [&] { version = client->get_version(); });
    if (version != foobar2000_client::version)
        throw start_error("the module " + shown + " has an entry table of version " +
                          std::to_string(version) + "; this host runs only version " +
                          std::to_string(foobar2000_client::version));
    loaded->client = client;
    return loaded;
}

// The module learns its path before its services are switched on, and its service list is taken
// only after that. start runs this a second time when a store that failed halfway makes it begin
// afresh.
void host_session::begin_module() {
    module_ = load_module();
    foobar2000_client& client = *module_->client;
    const std::string path = path_to_utf8(module_->file);
    guard_.run("set_library_path",
               [&] { client.set_library_path(path.c_str(), module_->name.c_str()); });
    guard_.run("services_init", [&] { client.services_init(true); });
    service_factory_base* services = nullptr;
    guard_.run("get_service_list", [&] { services = client.get_service_list(); });
    registry_.take_module_services(services);
}

// module_ is reset whether or not the library left memory, so the session counts as stopped either
// way. What the registry, the notifier and the hooks hold of the module must be dropped before
// this call.
void host_session::unload_module() {
    const bool gone = module_->library->unload();
    module_.reset();
    if (!gone)
        message(
            "the module stayed in memory after it was unloaded, so its state carries over to "
            "the next start");
}

void host_session::start() {
    if (running()) throw command_failed("a session is running already");
    // The version is copied once per start, so a new next_version_text takes effect at the next
    // start and not in the middle of a session.
    settings_.version_text = settings_.next_version_text;
    begin_module();
    announce();
    if (!restore()) {
        // The module took part of a store that then failed to read: it starts again, from the
        // defaults, before anything else reaches it.
        guard_.run("services_init", [&] { module_->client->services_init(false); });
        // Services go before the library does, since they live in the module. restore is not
        // called again for the new load, which keeps its defaults.
        registry_.drop_module_services();
        unload_module();
        begin_module();
    }
    // Callbacks and hooks are collected only now, when the module is sure to stay, so none can
    // point into a load that was thrown away above.
    notifier_.take_callbacks(registry_);
    for (auto& entry : registry_.module_services<initquit>())
        module_->hooks.push_back(entry.service);
    for (auto& hook : module_->hooks) guard_.run("on_init", [&] { hook->on_init(); });
}

void host_session::announce() {
    for (auto& entry : registry_.module_services<componentversion>()) {
        guard_.run("componentversion", [&] {
            string8 name, version;
            entry.service->get_component_name(name);
            entry.service->get_component_version(version);
            message("loaded " + name.str() + " " + version.str() + " from " +
                    path_to_utf8(module_->file));
        });
    }
    for (auto& entry : registry_.module_services<component_installation_validator>()) {
        guard_.run("is_installed_correctly", [&] {
            if (!entry.service->is_installed_correctly())
                message(module_->name + " says that it is not installed correctly");
        });
    }
}

void host_session::keep_unreadable_store_aside(const std::string& reason) {
    message("cannot read the configuration store " + path_to_utf8(store_.file()) + ": " + reason);
    if (!options_.save_store) {
        message("going on with the defaults; a look leaves the store as it was");
        return;
    }
    try {
        kept_aside_ = store_.keep_aside();
        message("kept it aside as " + path_to_utf8(kept_aside_) + "; going on with the defaults");
    } catch (const file_error& also) {
        store_protected_ = true;
        message("cannot move it aside either (" + std::string(also.what()) +
                "); going on with the defaults, and it will not be overwritten at quit");
    }
}

// Returns false in one case only: the store failed to read after the module had taken bytes from
// it. A failure at position 0 returns true, as the module still has its defaults; one at position
// 12 returns false, and start loads the module again.
bool host_session::restore() {
    const std::string shown = path_to_utf8(store_.file());
    // Assumed until open says otherwise: a store that throws on opening does exist, while a null
    // reader means that there is none.
    store_found_ = true;
    kept_aside_.clear();
    std::unique_ptr<store_reader> reader;
    try {
        reader = store_.open();
    } catch (const file_error& failure) {
        keep_unreadable_store_aside(failure.what());
        return true;
    }
    store_found_ = reader != nullptr;
    if (!reader) return true;
    abort_callback_dummy abort;
    const bool restored =
        guard_.run("set_config", [&] { module_->client->set_config(*reader, abort); });
    const bool empty = reader->size() == 0;
    // Asked before the module's own result, because a module may return normally from a store that
    // stopped reading halfway. Position and failure text are copied out first, since the reader is
    // gone by the time the file is moved.
    if (const std::string failure = reader->failure(); !failure.empty()) {
        const bool module_took_some = reader->position() > 0;
        reader.reset();  // the file is closed before it is moved
        keep_unreadable_store_aside(failure);
        return !module_took_some;
    }
    // An empty store that the module refuses counts as restored: it holds nothing worth keeping
    // aside.
    if (restored || empty) return true;
    reader.reset();
    if (!options_.save_store) {
        message("the configuration store " + shown +
                " could not be restored; going on with what was restored, and a look leaves the "
                "store as it was");
        return true;
    }
    // The store read well but the module rejected it, so the module is not started again and keeps
    // what it took.
    try {
        kept_aside_ = store_.keep_aside();
        message("the configuration store " + shown + " could not be restored; kept it aside as " +
                path_to_utf8(kept_aside_) + " and going on with what was restored");
    } catch (const file_error& failure) {
        store_protected_ = true;
        message("the configuration store " + shown + " could not be restored, nor moved aside (" +
                failure.what() +
                "); going on with what was restored, and it will not be overwritten at quit");
    }
    return true;
}

// The module writes into memory first, and the file is touched only when that content is complete.
// A get_config that fails thus leaves the store on disk alone.
void host_session::save() {
    if (!options_.save_store) return;
    const std::string shown = path_to_utf8(store_.file());
    if (store_protected_) {
        save_failed_ = true;
        message("did not save the configuration: the store " + shown +
                " could not be read or moved aside at start, and is left as it was");
        return;
    }
    memory_writer writer;
    abort_callback_dummy abort;
    if (!guard_.run("get_config", [&] { module_->client->get_config(writer, abort); }) ||
        !writer.complete()) {
        save_failed_ = true;
        message("did not save the configuration; the store " + shown + " is left as it was");
        return;
    }
    try {
        store_.save(writer.content());
        // A later save that fails (one asked for mid-session) leaves this store as it was.
        store_found_ = true;
        // A store now stands in its usual place again, so a later failure reports the old store as
        // left rather than as kept aside.
        kept_aside_.clear();
    } catch (const file_error& failure) {
        save_failed_ = true;
        // Say what stands where the store was.
        const std::string left =
            !kept_aside_.empty()
                ? "there is no store now: the one found at start is kept aside as " +
                      path_to_utf8(kept_aside_)
            : store_found_ ? "the old store is left as it was"
                           : "there was no store before, and there is none now";
        message("could not save the configuration store " + shown + ": " + failure.what() + "; " +
                left);
    }
}

void host_session::save_store() {
    require_running("save");
    save();
}

// The order matters. Playback stops first, so that its last play reaches the journal before the
// flush; the quit hooks run before save, so that what they change is stored; and save needs the
// module's services still on. References into the module are dropped last, just before it is
// unloaded.
void host_session::quit() {
    require_running("quit");
    player_.shut_down();
    if (journal_) journal_->flush();
    for (auto& hook : module_->hooks) guard_.run("on_quit", [&] { hook->on_quit(); });
    module_->hooks.clear();
    save();
    guard_.run("services_init", [&] { module_->client->services_init(false); });
    notifier_.drop_callbacks();
    registry_.drop_module_services();
    // Counted after the services are off, the module's last chance to stop its own timers. Any
    // left would fire into a module that is unloaded next.
    if (const std::size_t left = system_.timers_left()) {
        guard_.module_fault("the module left " + std::to_string(left) +
                            " timer(s) set after its quit hook; the host drops them");
        system_.drop_timers();
    }
    unload_module();
}

void host_session::restart() {
    quit();
    start();
}

// Each round passes the longest stretch it can and then looks again, since playback may have
// stopped meanwhile. Of 10 seconds with 7 plain ones ahead, the first round passes 7 and leaves 3
// for the next. The fast loop serves only the system's own virtual clock; another time source has
// to see its seconds itself.
void host_session::let_seconds_pass(std::uint64_t seconds) {
    while (seconds > 0) {
        // Seconds without playback only fire the timer, so they pass in one go.
        if (!player_.is_advancing()) {
            time_->let_seconds_pass(seconds);
            return;
        }
        // Virtual seconds in which only the module's tick and the player's second happen pass in
        // a loop of their own.
        if (time_ == &system_)
            if (const std::uint64_t passed =
                    pass_plain_seconds(system_, player_, notifier_, seconds)) {
                // passed is at most seconds, so the unsigned count cannot wrap below zero.
                seconds -= passed;
                continue;
            }
        // Any other second: its timers through the general queue, then the player's part.
        seconds -= time_->let_seconds_pass_while(
            1, [](void* playback) { return static_cast<player*>(playback)->second_passed(); },
            &player_);
    }
}

void host_session::switch_services(bool available) {
    require_running("switch the services");
    guard_.run("services_init", [&] { module_->client->services_init(available); });
}

// Tracks are held by pointer, and a new definition only replaces the fields, so a reference
// returned earlier stays valid until forget_track drops that track.
track& host_session::define_track(const std::string& name, const field_map& fields) {
    auto& slot = tracks_[name];
    if (!slot) slot = std::make_unique<track>(name);
    slot->set_fields(fields);
    return *slot;
}

track* host_session::find_track(std::string_view name) {
    const auto found = tracks_.find(name);
    return found == tracks_.end() ? nullptr : found->second.get();
}

bool host_session::forget_track(std::string_view name) {
    const auto found = tracks_.find(name);
    if (found == tracks_.end()) return false;
    track& gone = *found->second;
    if (player_.current() == &gone || gone.referenced_by_module()) return false;
    // The player lets go of the track before erase destroys it; gone dangles after that.
    player_.forget(gone);
    tracks_.erase(found);
    return true;
}

std::vector<std::string> host_session::menu_text() {
    require_running("show the menu");
    return menu_lines(build_help_menu(registry_, guard_));
}

// item points into help, which must therefore live until the command has run. The menu is built
// anew for each call, so the disabled state is that of this moment.
void host_session::run_menu_command(std::string_view path, bool on_worker) {
    require_running("run a menu command");
    const menu_item help = build_help_menu(registry_, guard_);
    const menu_item* item = find_menu_item(help, path);
    const std::string quoted = "\"" + std::string(path) + "\"";
    // A path may resolve to the Help menu itself, which is the root and not a command.
    if (!item || item == &help)
        throw command_failed("the menu has no command " + quoted + " below Help");
    if (item->is_group) throw command_failed(quoted + " is a submenu, not a command");
    if (item->disabled) throw command_failed(quoted + " is disabled");
    auto run = [&] {
        guard_.run("menu command " + quoted,
                   [&] { item->commands->execute(item->index, service_ptr()); });
    };
    if (!on_worker) {
        run();
        return;
    }
    try {
        std::thread worker(run);
        // Joined at once: the worker uses this function's locals by reference, and the caller goes
        // on only when the command is done.
        worker.join();
    } catch (const std::system_error& failure) {
        throw command_failed(std::string("cannot start a worker thread: ") + failure.what());
    }
}

}  // namespace tallyscope::standin
