// The rows of the session script language and the code that runs each command.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "audio_track.h"
#include "command_failed.h"
#include "file_track.h"
#include "host_session.h"
#include "playback_names.h"
#include "script_command.h"

namespace tallyscope::standin {

namespace {

// The largest value accepted for whole-number arguments. Those that are later cast to 32 bits, as
// in run_starting and run_stopped, therefore lose nothing.
constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();

// T must be the very type that the argument's kind is stored as: std::uint64_t for whole numbers
// and choices, double for seconds and decibels, bool for on/off and yes/no. A wrong T or an index
// past the end throws. The reference lives as long as the command.
template <class T>
const T& arg(const script_command& command, std::size_t index) {
    return std::get<T>(command.args.at(index));
}

// An optional argument that was left out has no element in args, so the count alone tells whether
// it was given.
bool has_arg(const script_command& command, std::size_t index) {
    return command.args.size() > index;
}

// For arguments that index a table or a list: a choice arrives as the position of its word among
// the row's choices.
std::size_t index_arg(const script_command& command, std::size_t index) {
    return static_cast<std::size_t>(arg<std::uint64_t>(command, index));
}

// Never returns null, so callers can pass the result straight on. `what` finishes the error's
// sentence, as in "there is no track to edit".
track& playing_track(host_session& h, const char* what) {
    track* current = h.playback().current();
    if (!current)
        throw command_failed(std::string("nothing is playing, so there is no track to ") + what);
    return *current;
}

// The names of a table's rows, as the choices of an argument.
template <class Row, std::size_t count>
constexpr std::array<std::string_view, count> names_of(const Row (&rows)[count]) {
    std::array<std::string_view, count> names{};
    // Names keep the order of the rows, so the index of a choice is also the index of its row.
    // run_set and run_host_service depend on this.
    for (std::size_t i = 0; i < count; ++i) names[i] = rows[i].name;
    return names;
}

// The player's options by the names that scripts give them.
struct host_option_row {
    std::string_view name;
    // A pointer to member, so that one command can write whichever flag the row names.
    bool host_state::*value;
};
constexpr host_option_row host_option_rows[] = {
    {"cursor-follows-playback", &host_state::cursor_follows_playback},
    {"playback-follows-cursor", &host_state::playback_follows_cursor},
    {"always-on-top", &host_state::always_on_top},
    {"stop-after-current", &host_state::stop_after_current},
};
// The parameter table keeps only a span of these names, so they need storage that lasts as long as
// the program.
constexpr auto host_options = names_of(host_option_rows);

// The host's own services by the names that scripts give them.
struct host_service_row {
    std::string_view name;
    GUID class_guid;
};
constexpr host_service_row host_service_rows[] = {
    {"console", console_receiver::class_guid},
    {"version-info", core_version_info::class_guid},
    {"player-options", config_object::class_guid},
    {"playback-control", playback_control::class_guid},
    {"playlist-manager", playlist_manager::class_guid},
    {"title-formatting", titleformat_compiler::class_guid},
};
// Derived from the rows, so a new service needs only a new row and its position stays in step with
// its GUID.
constexpr auto host_service_names = names_of(host_service_rows);

void run_start(script_context& c, const script_command&) { c.session_host.start(); }
void run_quit(script_context& c, const script_command&) { c.session_host.quit(); }
void run_restart(script_context& c, const script_command&) { c.session_host.restart(); }

// Takes whole seconds only, unlike run_seek, which accepts fractions.
void run_wait(script_context& c, const script_command& command) {
    c.session_host.let_seconds_pass(arg<std::uint64_t>(command, 0));
}

// A refusal by the system object is turned into a failed command, so a script does not run on with
// a clock it did not set.
void run_clock(script_context& c, const script_command& command) {
    if (!c.session_host.system().set_utc_clock(arg<utc_time>(command, 0)))
        throw command_failed("the system's own clock runs here and cannot be set");
}

// The two arguments are joined into one record of six numbers: "2.6.1.7601 1.0" becomes {2, 6, 1,
// 7601, 1, 0}, with the service pack last.
void run_os(script_context& c, const script_command& command) {
    const auto& build = arg<os_build>(command, 0);
    const auto& pack = arg<service_pack>(command, 1);
    if (!c.session_host.system().set_os_version(
            {build[0], build[1], build[2], build[3], pack[0], pack[1]}))
        throw command_failed("the system's own version record is reported here");
}

// Only stores the text for a later start, which is why the command needs no running session.
void run_host_version(script_context& c, const script_command& command) {
    c.session_host.settings().next_version_text = arg<std::string>(command, 0);
}

void run_portable(script_context& c, const script_command& command) {
    c.session_host.settings().portable_mode = arg<bool>(command, 0);
}

// "set always-on-top on" arrives as index 2 and true; row 2 holds the pointer to always_on_top,
// and that flag of the settings is written. The row is looked up before `.*` applies, so no
// parentheses are needed.
void run_set(script_context& c, const script_command& command) {
    c.session_host.settings().*host_option_rows[index_arg(command, 0)].value =
        arg<bool>(command, 1);
}

// "host-service version-info off" arrives as index 1 and false, which withholds the GUID of row 1.
void run_host_service(script_context& c, const script_command& command) {
    c.session_host.offer_host_services(host_service_rows[index_arg(command, 0)].class_guid,
                                       arg<bool>(command, 1));
}

void run_order(script_context& c, const script_command& command) {
    const std::size_t order = index_arg(command, 0);
    // The setting is written before the callbacks are told, so a callback that looks at the
    // settings finds the new order.
    c.session_host.settings().playback_order = order;
    c.session_host.notifications().playback_order_changed(order);
}

void run_track(script_context& c, const script_command& command) {
    field_map fields;
    // Starts at 1 because argument 0 is the track's name. A field given twice keeps its last
    // value, and a track may be defined with no fields at all.
    for (std::size_t i = 1; i < command.args.size(); ++i) {
        const auto& field = arg<track_field>(command, i);
        fields[field.name] = field.value;
    }
    c.session_host.define_track(arg<std::string>(command, 0), fields);
}

// A track defined before, else the audio file of that name, read at its first use.
track& named_track(script_context& c, const script_command& command, std::size_t index) {
    const auto& name = arg<std::string>(command, index);
    // Defined tracks are looked up first, so a track defined under a name that looks like an audio
    // file's path wins over the file.
    if (track* found = c.session_host.find_track(name)) return *found;
    if (names_audio_file(name)) return define_file_track(c.session_host, name);
    throw command_failed("no track \"" + name + "\" is defined");
}

// Tracks are resolved and queued one by one. When the third of three names is unknown the command
// fails, but the first two stay in the queue.
void run_queue(script_context& c, const script_command& command) {
    for (std::size_t i = 0; i < command.args.size(); ++i)
        c.session_host.playback().enqueue(named_track(c, command, i));
}

void run_play(script_context& c, const script_command& command) {
    // The parser gives the same index for a command's word and for its number. The braces make
    // both branches of the conditional std::uint64_t.
    const auto code = has_arg(command, 1) ? arg<std::uint64_t>(command, 1)
                                          : std::uint64_t{play_callback::track_command_play};
    // The name is resolved before play() is entered, so an unknown track fails without disturbing
    // the one that is playing.
    c.session_host.playback().play(named_track(c, command, 0), static_cast<std::uint32_t>(code));
}

void run_next(script_context& c, const script_command&) { c.session_host.playback().next(); }
void run_previous(script_context& c, const script_command&) {
    c.session_host.playback().previous();
}

// Without an argument the reason is 0, the first of stop_reasons, which the help text calls user.
void run_stop(script_context& c, const script_command& command) {
    const auto reason = has_arg(command, 0) ? arg<std::uint64_t>(command, 0) : std::uint64_t{0};
    c.session_host.playback().stop(static_cast<std::uint32_t>(reason));
}

void run_pause(script_context& c, const script_command&) { c.session_host.playback().pause(); }
void run_resume(script_context& c, const script_command&) { c.session_host.playback().resume(); }

// Passes the position on as it was given; the range check against the track's length is not made
// here.
void run_seek(script_context& c, const script_command& command) {
    c.session_host.playback().seek(arg<double>(command, 0));
}

// Only notifies the callbacks: no volume is stored here. The value is narrowed to float for them.
void run_volume(script_context& c, const script_command& command) {
    c.session_host.notifications().volume_change(static_cast<float>(arg<double>(command, 0)));
}

// The track is fetched while the notification's arguments are evaluated, so with nothing playing
// the command fails and no callback is called.
void run_edited(script_context& c, const script_command&) {
    c.session_host.notifications().playback_edited(playing_track(c.session_host, "edit"));
}

// Fails like run_edited when nothing plays, with its own ending to the message.
void run_dynamic_info(script_context& c, const script_command&) {
    c.session_host.notifications().playback_dynamic_info(
        playing_track(c.session_host, "send stream information of"));
}

// Same path as run_dynamic_info, but through the callback for track information instead of stream
// information.
void run_dynamic_info_track(script_context& c, const script_command&) {
    c.session_host.notifications().playback_dynamic_info_track(
        playing_track(c.session_host, "send track information of"));
}

// Bypasses the playback object, so callbacks can be given a code that does not fit the player's
// state. The cast is exact because the parameter's maximum is max_u32.
void run_starting(script_context& c, const script_command& command) {
    c.session_host.notifications().playback_starting(
        static_cast<std::uint32_t>(arg<std::uint64_t>(command, 0)));
}

// The counterpart of run_starting: it sends the bare code, while run_stop goes through the player.
void run_stopped(script_context& c, const script_command& command) {
    c.session_host.notifications().playback_stop(
        static_cast<std::uint32_t>(arg<std::uint64_t>(command, 0)));
}

void run_playlist_create(script_context& c, const script_command& command) {
    const std::string name = has_arg(command, 0) ? arg<std::string>(command, 0) : "New playlist";
    // The list is changed first, since the notification needs the index that create() returns.
    const std::size_t index = c.session_host.lists().create(name);
    c.session_host.notifications().playlist_created(index, name);
}

// Renames before notifying, so a callback that reads the list back finds the new name.
void run_playlist_rename(script_context& c, const script_command& command) {
    const std::size_t index = index_arg(command, 0);
    const auto& name = arg<std::string>(command, 1);
    c.session_host.lists().rename(index, name);
    c.session_host.notifications().playlist_renamed(index, name);
}

void run_playlist_remove(script_context& c, const script_command& command) {
    const std::size_t index = index_arg(command, 0);
    // The count must be read before the removal, because the callbacks get the old number of
    // playlists: removing index 1 of 3 reports 1 and 3.
    const std::size_t before = c.session_host.lists().count();
    c.session_host.lists().remove(index);
    c.session_host.notifications().playlists_removed(index, before);
}

// What reverse() returns goes straight to the callbacks, so the lists are already reversed when
// they hear of it.
void run_playlist_reorder(script_context& c, const script_command&) {
    c.session_host.notifications().playlists_reorder(c.session_host.lists().reverse());
}

void run_playlist_activate(script_context& c, const script_command& command) {
    const std::size_t index = index_arg(command, 0);
    // activate() switches the list and returns the value that is reported ahead of the new index.
    const std::size_t before = c.session_host.lists().activate(index);
    c.session_host.notifications().playlist_activate(before, index);
}

// Changes no list; it only tells the callbacks of a new selection, naming the active playlist.
void run_select(script_context& c, const script_command&) {
    c.session_host.notifications().items_selection_change(c.session_host.lists().active());
}

// The three library commands keep no item list here: N is handed to the notification and nothing
// else is recorded.
void run_library_add(script_context& c, const script_command& command) {
    c.session_host.notifications().library_items_added(index_arg(command, 0));
}

void run_library_remove(script_context& c, const script_command& command) {
    c.session_host.notifications().library_items_removed(index_arg(command, 0));
}

void run_library_modify(script_context& c, const script_command& command) {
    c.session_host.notifications().library_items_modified(index_arg(command, 0));
}

// With a path this runs the command with the worker flag off. Without one, it sends each line of
// the menu text to the output as a message of its own.
void run_menu(script_context& c, const script_command& command) {
    if (has_arg(command, 0)) {
        c.session_host.run_menu_command(arg<std::string>(command, 0), false);
        return;
    }
    for (const auto& line : c.session_host.menu_text()) c.session_host.output().message(line);
}

// Shares run_menu_command with run_menu; the true flag is what moves the call to a worker thread.
// The path is required here.
void run_from_worker(script_context& c, const script_command& command) {
    c.session_host.run_menu_command(arg<std::string>(command, 0), true);
}

// The answer waits for a later confirmation box, so it has to be queued before the command that
// opens the box. No session is needed, so a script may do this ahead of start.
void run_answer(script_context& c, const script_command& command) {
    c.session_host.answers().queue_answer(arg<bool>(command, 0));
}

void run_services(script_context& c, const script_command& command) {
    c.session_host.switch_services(arg<bool>(command, 0));
}

// Runs only between sessions: quitting saves the store, which would write over a file cut short
// while a session was running.
void run_truncate_store(script_context& c, const script_command& command) {
    const auto& file = c.session_host.store().file();
    const std::uint64_t size = arg<std::uint64_t>(command, 0);
    std::error_code error;
    const std::uintmax_t stored = std::filesystem::file_size(file, error);
    // This check has to come before the comparison below. On failure file_size returns the largest
    // possible value, which no requested size exceeds.
    if (error) throw command_failed("there is no store to cut short: " + error.message());
    // Without this limit resize_file would lengthen the file with zero bytes. A size equal to the
    // stored one passes and changes nothing.
    if (size > stored)
        throw command_failed("the store holds only " + std::to_string(stored) + " bytes");
    std::filesystem::resize_file(file, size, error);
    if (error) throw command_failed("cannot cut the store short: " + error.message());
}

// The parameter lists are named arrays because a command row holds only a span of them, and that
// span must outlive every use of the row.
constexpr command_parameter seconds_whole[] = {
    {.name = "SECONDS", .kind = arg_kind::whole, .max = max_u32}};
constexpr command_parameter seconds_any[] = {{.name = "SECONDS", .kind = arg_kind::seconds}};
constexpr command_parameter decibels[] = {{.name = "DB", .kind = arg_kind::decibels}};
constexpr command_parameter utc[] = {{.name = "YYYY-MM-DDTHH:MM:SSZ", .kind = arg_kind::utc}};
// Two separate words in the script, read by run_os as arguments 0 and 1.
constexpr command_parameter os_record[] = {
    {.name = "PLATFORM.MAJOR.MINOR.BUILD", .kind = arg_kind::os_build},
    {.name = "SPMAJOR.SPMINOR", .kind = arg_kind::service_pack}};
constexpr command_parameter text[] = {{.name = "TEXT", .kind = arg_kind::text}};
constexpr command_parameter on_off[] = {{.name = "on|off", .kind = arg_kind::on_off}};
// The order here fixes the indexes that run_set reads: the option at 0, the switch at 1.
constexpr command_parameter option_on_off[] = {
    {.name = "OPTION", .kind = arg_kind::choice, .choices = host_options},
    {.name = "on|off", .kind = arg_kind::on_off}};
// Same shape as option_on_off, with the service's index at 0 and its switch at 1 for
// run_host_service.
constexpr command_parameter service_on_off[] = {
    {.name = "SERVICE", .kind = arg_kind::choice, .choices = host_service_names},
    {.name = "on|off", .kind = arg_kind::on_off}};
constexpr command_parameter order[] = {{.name = "N", .kind = arg_kind::whole, .max = max_u32}};
// The repeated parameter has to stand last, as run_track takes every argument after the name for a
// field.
constexpr command_parameter track_definition[] = {
    {.name = "NAME", .kind = arg_kind::new_track},
    {.name = "FIELD=VALUE", .kind = arg_kind::field, .repeated = true}};
// Repeated includes none, so "queue" by itself is accepted and does nothing.
constexpr command_parameter tracks[] = {
    {.name = "NAME", .kind = arg_kind::track, .repeated = true}};
// `numbered` lets a script give the starting command as a word or as its position; run_play sees
// an index either way.
constexpr command_parameter play_track[] = {{.name = "NAME", .kind = arg_kind::track},
                                            {.name = "COMMAND",
                                             .kind = arg_kind::choice,
                                             .optional = true,
                                             .choices = starting_commands,
                                             .numbered = true}};
// A lone optional argument, which run_stop tests with has_arg before reading it.
constexpr command_parameter stop_reason[] = {{.name = "REASON",
                                              .kind = arg_kind::choice,
                                              .optional = true,
                                              .choices = stop_reasons,
                                              .numbered = true}};
constexpr command_parameter code[] = {{.name = "CODE", .kind = arg_kind::whole, .max = max_u32}};
// Left out, the name falls back to the default in run_playlist_create.
constexpr command_parameter optional_name[] = {
    {.name = "NAME", .kind = arg_kind::text, .optional = true}};
constexpr command_parameter index_and_name[] = {
    {.name = "INDEX", .kind = arg_kind::whole, .max = max_u32},
    {.name = "NAME", .kind = arg_kind::text}};
constexpr command_parameter index[] = {{.name = "INDEX", .kind = arg_kind::whole, .max = max_u32}};
constexpr command_parameter count[] = {{.name = "N", .kind = arg_kind::whole, .max = max_u32}};
// Optional because run_menu lists the menu when no path is given; from-worker uses the required
// form below.
constexpr command_parameter optional_path[] = {
    {.name = "PATH", .kind = arg_kind::menu_path, .optional = true}};
constexpr command_parameter path[] = {{.name = "PATH", .kind = arg_kind::menu_path}};
constexpr command_parameter yes_no[] = {{.name = "yes|no", .kind = arg_kind::yes_no}};
// Limits a cut to sizes up to max_u32 bytes; run_truncate_store compares the number with the
// file's real size.
constexpr command_parameter bytes[] = {{.name = "BYTES", .kind = arg_kind::whole, .max = max_u32}};

// An empty span, so usage text for such a command is its name alone.
constexpr std::span<const command_parameter> no_arguments;

using use = session_use;

// A new command needs a row here and a run function whose argument indexes and types match the
// row's parameters; the compiler does not check that match, and a mismatch throws in arg(). Names
// must differ, since the lookup stops at the first match. `.session` states what must hold before
// `.run` is called, so the run functions do not test for a session themselves.
constexpr command_row rows[] = {
    {.name = "start",
     .args = no_arguments,
     .session = use::starts,
     .run = run_start,
     .help =
         "Loads the module and starts a host session: restores its configuration store and calls "
         "its init hooks."},
    {.name = "quit",
     .args = no_arguments,
     .session = use::ends,
     .run = run_quit,
     .help = "Ends the session: stops playback (shutting down), calls the quit hooks, saves the "
             "configuration store and unloads the module."},
    {.name = "restart",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_restart,
     .help = "Quits and starts again: a new host session whose session tallies start from zero."},
    {.name = "wait",
     .args = seconds_whole,
     .session = use::needs_running,
     .run = run_wait,
     .help =
         "Lets SECONDS of host time pass, one at a time: the module's clock ticks, and a playing "
         "track that is not paused moves on by one second and reports its position."},
    {.name = "clock",
     .args = utc,
     .session = use::none,
     .run = run_clock,
     .help = "Sets the UTC clock, which then moves with host time."},
    {.name = "os",
     .args = os_record,
     .session = use::none,
     .run = run_os,
     .help = "Sets the operating-system version record (default 2.6.1.7601 1.0)."},
    {.name = "host-version",
     .args = text,
     .session = use::none,
     .run = run_host_version,
     .help = "Sets the host's version text; it takes effect at the next start."},
    {.name = "portable",
     .args = on_off,
     .session = use::none,
     .run = run_portable,
     .help = "Switches the host's portable mode."},
    {.name = "set",
     .args = option_on_off,
     .session = use::none,
     .run = run_set,
     .help = "Switches one of the player's options."},
    {.name = "host-service",
     .args = service_on_off,
     .session = use::none,
     .run = run_host_service,
     .help = "Offers one kind of the host's own services, or withholds it as a host that lacks it "
             "would; the module's lookups of it then fail."},
    {.name = "order",
     .args = order,
     .session = use::needs_running,
     .run = run_order,
     .help = "Makes N the active playback order and tells the playlist callbacks."},
    {.name = "track",
     .args = track_definition,
     .session = use::none,
     .run = run_track,
     .help = "Defines the track NAME by its title-format fields; a later definition replaces the "
             "fields."},
    {.name = "queue",
     .args = tracks,
     .session = use::none,
     .run = run_queue,
     .help = "Puts tracks at the end of the playback queue. A track may be named by the path of an "
             "audio "
             "file."},
    {.name = "play",
     .args = play_track,
     .session = use::needs_running,
     .run = run_play,
     .help =
         "Starts a track, or the audio file at a path, with the starting command given (play when "
         "none is); a playing track is stopped first (starting another)."},
    {.name = "next",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_next,
     .help = "Starts the first queued track (command next)."},
    {.name = "previous",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_previous,
     .help =
         "Starts the track that played before (command previous); the playing one goes back to the "
         "front of the queue."},
    {.name = "stop",
     .args = stop_reason,
     .session = use::needs_running,
     .run = run_stop,
     .help = "Stops playback with the reason given (user when none is)."},
    {.name = "pause",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_pause,
     .help = "Pauses the playing track."},
    {.name = "resume",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_resume,
     .help = "Resumes the paused track."},
    {.name = "seek",
     .args = seconds_any,
     .session = use::needs_running,
     .run = run_seek,
     .help = "Moves to a position of the playing track; at its length the track ends."},
    {.name = "volume",
     .args = decibels,
     .session = use::needs_running,
     .run = run_volume,
     .help = "Changes the volume to DB decibels."},
    {.name = "edited",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_edited,
     .help = "Reports that the playing track was edited."},
    {.name = "dynamic-info",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_dynamic_info,
     .help = "Sends new stream information of the playing track."},
    {.name = "dynamic-info-track",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_dynamic_info_track,
     .help = "Sends new track information of the playing track."},
    {.name = "starting",
     .args = code,
     .session = use::needs_running,
     .run = run_starting,
     .help = "Sends just a playback-starting notification with CODE, any number; the player is not "
             "touched."},
    {.name = "stopped",
     .args = code,
     .session = use::needs_running,
     .run = run_stopped,
     .help = "Sends just a playback-stop notification with CODE, any number; the player is not "
             "touched."},
    {.name = "playlist-create",
     .args = optional_name,
     .session = use::needs_running,
     .run = run_playlist_create,
     .help = "Adds a playlist at the end (named New playlist when no NAME is given)."},
    {.name = "playlist-rename",
     .args = index_and_name,
     .session = use::needs_running,
     .run = run_playlist_rename,
     .help = "Renames playlist INDEX (counted from 0)."},
    {.name = "playlist-remove",
     .args = index,
     .session = use::needs_running,
     .run = run_playlist_remove,
     .help = "Removes playlist INDEX; the active playlist cannot be removed."},
    {.name = "playlist-reorder",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_playlist_reorder,
     .help = "Reverses the order of the playlists."},
    {.name = "playlist-activate",
     .args = index,
     .session = use::needs_running,
     .run = run_playlist_activate,
     .help = "Makes playlist INDEX the active one."},
    {.name = "select",
     .args = no_arguments,
     .session = use::needs_running,
     .run = run_select,
     .help = "Changes the selection in the active playlist."},
    {.name = "library-add",
     .args = count,
     .session = use::needs_running,
     .run = run_library_add,
     .help = "Adds N items to the media library."},
    {.name = "library-remove",
     .args = count,
     .session = use::needs_running,
     .run = run_library_remove,
     .help = "Removes N items from the media library."},
    {.name = "library-modify",
     .args = count,
     .session = use::needs_running,
     .run = run_library_modify,
     .help = "Reports N items of the media library as modified."},
    {.name = "menu",
     .args = optional_path,
     .session = use::needs_running,
     .run = run_menu,
     .help =
         "Without PATH, shows the menu below Help on standard error; with PATH, runs that command, "
         "for example \"Tallyscope to console/Status\"."},
    {.name = "from-worker",
     .args = path,
     .session = use::needs_running,
     .run = run_from_worker,
     .help = "Runs the menu command PATH on a worker thread, where the host's main-thread check "
             "fails."},
    {.name = "answer",
     .args = yes_no,
     .session = use::none,
     .run = run_answer,
     .help = "Queues the answer for the next confirmation box; a box without one is answered No."},
    {.name = "services",
     .args = on_off,
     .session = use::needs_running,
     .run = run_services,
     .help = "Switches the module's services-available switch."},
    {.name = "truncate-store",
     .args = bytes,
     .session = use::needs_stopped,
     .run = run_truncate_store,
     .help = "Cuts the stored configuration short to BYTES, as a damaged disk might; only between "
             "sessions."},
};

}  // namespace

// The rows have static storage, so the span, and pointers to single rows, stay valid for the whole
// run.
std::span<const command_row> script_command_rows() { return rows; }

// Matches the whole name, with case, and gives null for an unknown command. The pointer may be
// kept, as script_command::row does.
const command_row* find_command_row(std::string_view name) {
    const auto found = std::find_if(std::begin(rows), std::end(rows),
                                    [&](const command_row& row) { return row.name == name; });
    return found == std::end(rows) ? nullptr : found;
}

// Builds the line from the parameter table, so it follows the rows by itself: "queue NAME ..." for
// a repeated argument, "playlist-create [NAME]" for an optional one.
std::string command_usage(const command_row& row) {
    std::string usage(row.name);
    for (const auto& param : row.args) {
        std::string shown(param.name);
        // A choice shows its words in place of its name, joined by bars. The first word gets no
        // bar because `shown` was cleared.
        if (param.kind == arg_kind::choice) {
            shown.clear();
            for (const auto& choice : param.choices)
                shown += (shown.empty() ? "" : "|") + std::string(choice);
        }
        // Added before the brackets, so the dots of an optional repeated argument would stand
        // inside them.
        if (param.repeated) shown += " ...";
        usage += param.optional ? " [" + shown + "]" : " " + shown;
    }
    return usage;
}

// The range comes from the size of the choice list: four words give "0 to 3". Choices without
// `numbered`, such as the options of `set`, add nothing, because only their words are accepted.
std::string command_help(const command_row& row) {
    std::string help(row.help);
    for (const auto& param : row.args)
        if (param.kind == arg_kind::choice && param.numbered)
            help += " " + std::string(param.name) + " may also be given by its number, 0 to " +
                    std::to_string(param.choices.size() - 1) + ".";
    return help;
}

}  // namespace tallyscope::standin
