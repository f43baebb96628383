/*
 * Follows one MPRIS player at a time on the session bus and hands its state to source_. start()
 * subscribes to the signals, then looks for a player already present; from then on ownership
 * changes decide who is followed, and property and seek signals count only from that player's
 * connection. Each pick-up begins with a full asynchronous read, and later reads serve properties
 * announced without a value. pickups_ ties these together: it grows whenever the followed
 * connection changes, so a reply that carries an older number is dropped.
 */
#include "mpris_bus.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "mpris_decode.h"
#include "terminal_text.h"

namespace tallyscope::standin {

namespace {

constexpr const char* player_path = "/org/mpris/MediaPlayer2";
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";
constexpr const char* properties_interface = "org.freedesktop.DBus.Properties";
constexpr const char* bus_interface = "org.freedesktop.DBus";
// A player that does not answer within this is followed from its signals alone.
constexpr std::chrono::milliseconds read_timeout{2000};

// The order matters: start() pairs each rule with the handler at the same index. Only the first
// rule names a sender; the other two let through the signals of every player, which
// from_followed() then sorts out.
constexpr std::string_view match_rules[] = {
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0namespace='org.mpris.MediaPlayer2'",
    "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "path='/org/mpris/MediaPlayer2',arg0='org.mpris.MediaPlayer2.Player'",
    "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked',"
    "path='/org/mpris/MediaPlayer2'",
};

}  // namespace

// An empty `wanted` accepts any player. With "abc" wanted, the part "abc" fits by its end and
// "abc.instance7" by the dot after it, while "abc2" fits neither way. The size test comes before
// the index, which would otherwise run past the end when both are equally long.
bool player_wanted(std::string_view name, std::string_view wanted) {
    if (!name.starts_with(mpris_bus::player_prefix)) return false;
    const std::string_view part = name.substr(mpris_bus::player_prefix.size());
    if (part.empty()) return false;
    if (wanted.empty()) return true;
    return name.ends_with(wanted) ||
           (part.starts_with(wanted) && part.size() > wanted.size() && part[wanted.size()] == '.');
}

// Only stores its arguments; nothing is sent on the bus before start().
mpris_bus::mpris_bus(sdbus::IConnection& connection, mpris_source& source, host_output& output,
                     std::string wanted)
    : connection_(connection), source_(source), output_(output), wanted_(std::move(wanted)) {}

void mpris_bus::start() {
    bus_daemon_ = sdbus::createProxy(connection_, bus_interface, "/org/freedesktop/DBus");
    using handler = void (mpris_bus::*)(sdbus::Message&);
    // Must keep as many entries as match_rules, in the same order.
    constexpr handler handlers[] = {&mpris_bus::on_name_owner_changed,
                                    &mpris_bus::on_properties_changed, &mpris_bus::on_seeked};
    for (std::size_t i = 0; i < std::size(match_rules); ++i) {
        const handler on = handlers[i];
        // The returned slots are kept because a match lasts only as long as its slot.
        matches_.push_back(
            connection_.addMatch(std::string(match_rules[i]), [this, on](sdbus::Message& signal) {
                // Whatever goes wrong with one signal, the follower follows the next.
                try {
                    (this->*on)(signal);
                } catch (const std::exception& failure) {
                    message(std::string("a signal of the player could not be followed: ") +
                            failure.what());
                }
            }));
    }
    // Comes after the subscriptions, so that a player arriving while the names are being listed is
    // still announced by a signal.
    pick_a_player();
    if (followed_name_.empty())
        message(wanted_.empty() ? "waiting for an MPRIS player on the session bus"
                                : "waiting for an MPRIS player whose name ends in " + wanted_);
}

// A signal carries the unique name of the sending connection, not the well-known player name, so
// it is compared with the owner. While a pick-up read is pending nothing passes.
bool mpris_bus::from_followed(const sdbus::Message& signal) const {
    return !followed_owner_.empty() && !picking_up_ && signal.getSender() == followed_owner_;
}

void mpris_bus::pick_a_player() {
    std::vector<std::string> names;
    try {
        bus_daemon_->callMethod("ListNames").onInterface(bus_interface).storeResultsTo(names);
    } catch (const sdbus::Error& error) {
        message("cannot list the names on the session bus: " + error.getMessage());
        return;
    }
    std::vector<std::string> players;
    std::copy_if(names.begin(), names.end(), std::back_inserter(players),
                 [&](const std::string& name) { return player_wanted(name, wanted_); });
    // Sorted so that the choice among several players does not depend on the order in which the
    // bus lists them.
    std::sort(players.begin(), players.end());
    for (const auto& name : players) {
        std::string owner;
        try {
            bus_daemon_->callMethod("GetNameOwner")
                .onInterface(bus_interface)
                .withArguments(name)
                .storeResultsTo(owner);
        } catch (const sdbus::Error&) {
            continue;  // it left in the meantime
        }
        // pick_up() sets followed_name_ at once, so the first name that still has an owner is
        // taken and the rest of the loop only compares against it.
        if (followed_name_.empty()) {
            pick_up(name, owner);
        } else if (!same_player(name, owner)) {
            message("also on the bus, not followed: " + name);
        }
    }
}

std::optional<std::uint32_t> mpris_bus::process_of(const std::string& owner) {
    std::uint32_t process = 0;
    try {
        bus_daemon_->callMethod("GetConnectionUnixProcessID")
            .onInterface(bus_interface)
            .withArguments(owner)
            .storeResultsTo(process);
    } catch (const sdbus::Error&) {
        return std::nullopt;  // gone, or a bus that does not tell
    }
    return process;
}

// One process may own several player names, and this recognises them by process id. A match is
// also recorded in other_names_, from which on_name_owner_changed() can continue when the followed
// name goes. The followed process must be known first, since two unknown ids would compare equal.
bool mpris_bus::same_player(const std::string& name, const std::string& owner) {
    if (!followed_process_ || process_of(owner) != followed_process_) return false;
    other_names_.insert_or_assign(name, owner);
    message("the player followed is also on the bus as " + name);
    return true;
}

void mpris_bus::pick_up(const std::string& name, const std::string& owner) {
    followed_name_ = name;
    followed_owner_ = owner;
    followed_process_ = process_of(owner);
    other_names_.clear();
    // Makes replies still under way for the previous player outdated. Such replies return before
    // they touch read_in_flight_, so the flag has to be cleared here.
    ++pickups_;
    unread_.clear();
    read_in_flight_ = false;
    // Addressed to the owner rather than the name, so calls keep going to this very connection
    // even if the name changes hands.
    player_ = sdbus::createProxy(connection_, owner, player_path);
    read_on_pickup();
}

void mpris_bus::read_on_pickup() {
    // The player's signals come in the order it sent them, and the reply after those sent before
    // it: until the reply, which holds what they changed, they are passed over, and none sent
    // after it is.
    picking_up_ = true;
    // Copied now, for the reply to compare with the number current when it arrives.
    const std::uint64_t pickup = pickups_;
    const auto picked_up = [this](const std::map<std::string, sdbus::Variant>& properties) {
        // Cleared before anything that may throw, otherwise a reply that cannot be decoded would
        // leave the player's signals passed over for good.
        picking_up_ = false;
        message("following " + followed_name_);
        source_.picked_up(decode_player_properties(properties));
    };
    try {
        player_->callMethodAsync("GetAll")
            .onInterface(properties_interface)
            .withTimeout(read_timeout)
            .withArguments(player_interface)
            .uponReplyInvoke([this, pickup, picked_up](const sdbus::Error* error,
                                                       std::map<std::string, sdbus::Variant> all) {
                if (pickup != pickups_) return;  // of a player no longer followed
                try {
                    if (error)
                        message("cannot read the player's properties (" +
                                capped_text(error->getMessage()) +
                                "); following it from its signals");
                    // After an error the source is still told of the pick-up, with no properties,
                    // and the signals fill them in later.
                    picked_up(error ? std::map<std::string, sdbus::Variant>{} : all);
                } catch (const std::exception& failure) {
                    message(std::string("a reply of the player could not be followed: ") +
                            failure.what());
                }
                catch_up();
            });
    } catch (const sdbus::Error& error) {
        message("cannot read the player's properties (" + capped_text(error.getMessage()) +
                "); following it from its signals");
        picked_up({});
    }
}

// Starts the read of the properties waiting in unread_, with one read in flight at most and
// read_interval between the starts of two. When it is too early the names stay in unread_ and
// gather until a later call. Signals and replies both end here, so names that came in during a
// read get their turn.
void mpris_bus::catch_up() {
    if (!followed_name_.empty()) source_.catch_up();
    if (unread_.empty() || read_in_flight_ || !player_) return;
    if (std::chrono::steady_clock::now() - last_read_ < read_interval) return;
    // Emptied as the read starts, so that names announced from now on count for the next one.
    read_properties(std::exchange(unread_, {}));
}

void mpris_bus::read_properties(std::set<std::string> names) {
    read_in_flight_ = true;
    last_read_ = std::chrono::steady_clock::now();
    const std::uint64_t pickup = pickups_;
    try {
        start_read(pickup, std::move(names));
    } catch (const sdbus::Error& error) {
        // No reply will come to clear the flag, and left set it would block every later read.
        read_in_flight_ = false;
        message("cannot read the player's properties (" + capped_text(error.getMessage()) +
                "); passed over");
    }
}

void mpris_bus::start_read(std::uint64_t pickup, std::set<std::string> names) {
    player_->callMethodAsync("GetAll")
        .onInterface(properties_interface)
        .withTimeout(read_timeout)
        .withArguments(player_interface)
        .uponReplyInvoke([this, pickup, names = std::move(names)](
                             const sdbus::Error* error, std::map<std::string, sdbus::Variant> all) {
            if (pickup != pickups_) return;  // of a player no longer followed
            read_in_flight_ = false;
            try {
                if (error) {
                    message("cannot read the player's properties (" +
                            capped_text(error->getMessage()) + "); passed over");
                } else {
                    // GetAll returns every property, but only the requested ones are passed on;
                    // the values of the others come with their signals.
                    std::erase_if(all,
                                  [&](const auto& entry) { return !names.count(entry.first); });
                    source_.changed(decode_player_properties(all));
                }
            } catch (const std::exception& failure) {
                message(std::string("a reply of the player could not be followed: ") +
                        failure.what());
            }
            catch_up();
        });
}

// Forgets the player and all state tied to it, then tells the source. The message goes first
// because it needs the name, and the new pickup number silences replies still under way.
void mpris_bus::drop_followed() {
    message("the player " + followed_name_ + " left the bus");
    followed_name_.clear();
    followed_owner_.clear();
    followed_process_.reset();
    other_names_.clear();
    player_.reset();
    ++pickups_;
    unread_.clear();
    read_in_flight_ = false;
    picking_up_ = false;
    source_.left();
}

// An empty new owner means that the name left the bus. The cases are taken in order: the followed
// player lives on under another name, the followed name left or changed owner, or some other
// player's name appeared.
void mpris_bus::on_name_owner_changed(sdbus::Message& signal) {
    std::string name, old_owner, new_owner;
    try {
        signal >> name >> old_owner >> new_owner;
    } catch (const sdbus::Error&) {
        return;
    }
    if (!player_wanted(name, wanted_)) return;
    other_names_.erase(name);  // it left, or passed to an owner that is asked about below
    if (name == followed_name_ && new_owner.empty() && !other_names_.empty()) {
        // The followed player goes on under another of its names.
        const auto next = other_names_.begin();
        // Both values are copied before the erase, which destroys the entry. followed_process_
        // stays, as the other names were recorded for that same process.
        followed_name_ = next->first;
        followed_owner_ = next->second;
        other_names_.erase(next);
        player_ = sdbus::createProxy(connection_, followed_owner_, player_path);
        ++pickups_;  // a read in flight went to the connection that left
        read_in_flight_ = false;
        message("following the same player as " + followed_name_);
        // The first read was still pending and its reply is now outdated, so it is asked again;
        // otherwise picking_up_ would stay set and block all signals.
        if (picking_up_) read_on_pickup();
        return;
    }
    if (name == followed_name_) {
        drop_followed();
        // The same name under a new owner is treated as a new player: the source hears that the
        // old one left before the new one is read.
        if (!new_owner.empty()) {
            pick_up(name, new_owner);
        } else {
            pick_a_player();
            if (followed_name_.empty()) message("waiting for a player");
        }
        return;
    }
    // The name of a player not followed went away; it is already out of other_names_.
    if (new_owner.empty()) return;
    if (followed_name_.empty()) {
        pick_up(name, new_owner);
    } else if (!same_player(name, new_owner)) {
        message("another player came, not followed: " + name + " (still following " +
                followed_name_ + ")");
    }
}

// Values that came with the signal are passed on at once, while those only named as invalidated
// wait for a read. If a name is in both lists, the value sent counts. The interface is not tested,
// since the match rule lets only the player interface through.
void mpris_bus::on_properties_changed(sdbus::Message& signal) {
    if (!from_followed(signal)) return;
    std::string interface;
    std::map<std::string, sdbus::Variant> changed;
    std::vector<std::string> invalidated;
    try {
        signal >> interface >> changed >> invalidated;
    } catch (const sdbus::Error& error) {
        message("the player sent a PropertiesChanged signal that cannot be read (" +
                error.getMessage() + "); passed over");
        return;
    }
    // A property said to have changed without its value is read, in one read for all of them.
    for (const auto& name : invalidated)
        if (!changed.count(name) && followed_property(name)) unread_.insert(name);
    source_.changed(decode_player_properties(changed));
    catch_up();
}

// The signal holds the new position itself, in microseconds, so no read is needed.
void mpris_bus::on_seeked(sdbus::Message& signal) {
    if (!from_followed(signal)) return;
    std::int64_t microseconds = 0;
    try {
        signal >> microseconds;
    } catch (const sdbus::Error& error) {
        message("the player sent a Seeked signal that cannot be read (" + error.getMessage() +
                "); passed over");
        return;
    }
    source_.seeked(decode_position(microseconds));
}

}  // namespace tallyscope::standin
