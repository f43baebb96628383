#pragma once
// The follower's side of the session bus: it finds the MPRIS players there (names beginning
// org.mpris.MediaPlayer2.), follows one of them (the first by name, or the first whose name ends
// in the one asked for), hands what that player publishes to the source, and picks a player up
// again when the one followed leaves and another is there or comes. It only listens: the player
// is read once when it is picked up, and after that only its signals are taken.
//
// A player may be on the bus under several names, each from a connection of its own that sends
// every signal (VLC: org.mpris.MediaPlayer2.vlc and org.mpris.MediaPlayer2.vlc.instanceN). Names
// whose owners are one process, as the bus tells, are one player: its signals are taken from the
// connection followed alone, and the player goes on under another of its names when that
// connection leaves first.
//
// Properties that a signal says have changed without giving their values are read back, but
// however many such signals come (a player may send thousands a second), one read is in flight at
// a time, one starts at most every read_interval, and the names waiting for it are a set of the
// few properties followed: what the follower holds stays bounded and it keeps answering.

#include <sdbus-c++/IConnection.h>
#include <sdbus-c++/IProxy.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host_output.h"
#include "mpris_source.h"

namespace tallyscope::standin {

// True when the bus name `name` is an MPRIS player's that `wanted` asks for: any player when
// `wanted` is empty; else one whose name, or whose part after org.mpris.MediaPlayer2., ends in
// `wanted`, or whose part begins with `wanted` and a dot (vlc for vlc.instance4711).
bool player_wanted(std::string_view name, std::string_view wanted);

class mpris_bus {
  public:
    static constexpr std::string_view player_prefix = "org.mpris.MediaPlayer2.";

    mpris_bus(sdbus::IConnection& connection, mpris_source& source, host_output& output,
              std::string wanted);

    // Subscribes to the signals and picks up a player that is there already.
    void start();
    // The well-known name of the player followed; empty while there is none.
    const std::string& followed() const noexcept { return followed_name_; }
    // Starts the read of the properties waiting for one, when it is due; the session calls it each
    // time it wakes.
    void catch_up();

    static constexpr std::chrono::milliseconds read_interval{250};

  private:
    void on_name_owner_changed(sdbus::Message& signal);
    void on_properties_changed(sdbus::Message& signal);
    void on_seeked(sdbus::Message& signal);
    // Follows the first wanted player on the bus, if there is one.
    void pick_a_player();
    void pick_up(const std::string& name, const std::string& owner);
    // Reads all the followed player's properties, and starts following it from them.
    void read_on_pickup();
    // True when `owner` is a connection of the process followed: `name` is one more of its names.
    bool same_player(const std::string& name, const std::string& owner);
    // The process that owns the connection `owner`, when the bus tells.
    std::optional<std::uint32_t> process_of(const std::string& owner);
    void drop_followed();
    // The followed player's properties of `names`, read in one call that answers later.
    void read_properties(std::set<std::string> names);
    void start_read(std::uint64_t pickup, std::set<std::string> names);
    bool from_followed(const sdbus::Message& signal) const;
    void message(const std::string& text) { output_.message("standin: follow: " + text); }

    sdbus::IConnection& connection_;
    mpris_source& source_;
    host_output& output_;
    std::string wanted_;
    std::unique_ptr<sdbus::IProxy> bus_daemon_;
    std::vector<sdbus::Slot> matches_;
    std::string followed_name_;
    std::string followed_owner_;  // its unique name, which its signals come from
    std::optional<std::uint32_t> followed_process_;
    std::map<std::string, std::string> other_names_;  // the followed player's other names: owners
    std::unique_ptr<sdbus::IProxy> player_;           // the followed player's object
    std::uint64_t pickups_ = 0;                       // which player a read's answer is of
    std::set<std::string> unread_;  // properties said to have changed, not read since
    bool read_in_flight_ = false;
    // The read of a player just picked up has not been answered.
    bool picking_up_ = false;
    std::chrono::steady_clock::time_point last_read_{};
};

}  // namespace tallyscope::standin
