// A small MPRIS player for the follower's tests, which publishes exactly what a test asks, also
// what no well-behaved player would: wrong types, absurd values, signals in any order. It owns
// org.mpris.MediaPlayer2.NAME (NAME from the command line) on the session bus, and each further
// name given from a connection of its own that sends every signal too, as VLC does; it reads
// commands from standard input, one a line, answering each on standard output once it is done:
//
//   set PROPERTY TYPE VALUE   a property for the next emit (TYPE: s o x t i u d b as; as splits
//                             VALUE at commas); well-typed ones also answer GetAll from then on
//   meta KEY TYPE VALUE       an entry of the Metadata for the next emit
//   emit                      PropertiesChanged with what was set, Metadata included when a meta
//                             line came since the last emit
//   invalidate                PropertiesChanged that names what was set (Metadata too, when a
//                             meta line came) as changed without giving the values, which Get
//                             then answers
//   seeked MICROSECONDS       the Seeked signal
//   flood COUNT PROPERTY      COUNT PropertiesChanged signals at once, each naming PROPERTY as
//                             changed without its value
//   flood-tracks COUNT        COUNT PropertiesChanged signals at once, each a new track playing
//                             (track id /flood/N, title N, a minute long)
//   reads                     answers "reads N": how many times a peer has read the Volume
//   quit                      leaves the bus and ends
//
// It prints "ready" once it owns its name.

#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using variant_map = std::map<std::string, sdbus::Variant>;
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";

sdbus::Variant typed(const std::string& type, const std::string& value) {
    if (type == "s") return sdbus::Variant(value);
    if (type == "o") return sdbus::Variant(sdbus::ObjectPath(value));
    if (type == "x") return sdbus::Variant(static_cast<std::int64_t>(std::stoll(value)));
    if (type == "t") return sdbus::Variant(static_cast<std::uint64_t>(std::stoull(value)));
    if (type == "i") return sdbus::Variant(static_cast<std::int32_t>(std::stol(value)));
    if (type == "u") return sdbus::Variant(static_cast<std::uint32_t>(std::stoul(value)));
    if (type == "d") return sdbus::Variant(std::strtod(value.c_str(), nullptr));
    if (type == "b") return sdbus::Variant(value == "true");
    if (type == "as") {
        std::vector<std::string> parts;
        std::stringstream in(value);
        for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
        return sdbus::Variant(parts);
    }
    throw std::invalid_argument("unknown type " + type);
}

// One connection of the player, owning one name, with the player's object.
struct presence {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
};

class test_player {
  public:
    explicit test_player(const std::vector<std::string>& names) {
        for (const auto& name : names) {
            presence& added = presences_.emplace_back();
            added.connection = sdbus::createSessionBusConnection();
            added.object = sdbus::createObject(*added.connection, "/org/mpris/MediaPlayer2");
            serve(*added.object);
            added.connection->requestName("org.mpris.MediaPlayer2." + name);
        }
    }

    int run() {
        std::cout << "ready" << std::endl;
        std::string pending;
        for (;;) {
            std::vector<pollfd> ready = {{STDIN_FILENO, POLLIN, 0}};
            int timeout = -1;
            for (auto& one : presences_) {
                while (one.connection->processPendingRequest()) {
                }
                const auto poll_data = one.connection->getEventLoopPollData();
                ready.push_back({poll_data.fd, poll_data.events, 0});
                const int wait = poll_data.getPollTimeout();
                if (wait >= 0 && (timeout < 0 || wait < timeout)) timeout = wait;
            }
            poll(ready.data(), ready.size(), timeout);
            if (!(ready[0].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) return 0;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!command(line)) return 0;
            }
        }
    }

  private:
    void serve(sdbus::IObject& object) {
        object.registerMethod("Quit").onInterface("org.mpris.MediaPlayer2").implementedAs([] {});
        object.registerProperty("Identity").onInterface("org.mpris.MediaPlayer2").withGetter([] {
            return std::string("Tallyscope test player");
        });
        object.registerProperty("PlaybackStatus").onInterface(player_interface).withGetter([this] {
            return status_;
        });
        object.registerProperty("Metadata").onInterface(player_interface).withGetter([this] {
            return metadata_;
        });
        object.registerProperty("Volume").onInterface(player_interface).withGetter([this] {
            ++volume_reads_;
            return volume_;
        });
        object.registerProperty("Position").onInterface(player_interface).withGetter([this] {
            return position_;
        });
        object.registerProperty("LoopStatus").onInterface(player_interface).withGetter([this] {
            return loop_;
        });
        object.registerProperty("Shuffle").onInterface(player_interface).withGetter([this] {
            return shuffle_;
        });
        object.registerSignal("Seeked")
            .onInterface(player_interface)
            .withParameters<std::int64_t>();
        object.finishRegistration();
    }

    // False after quit.
    bool command(const std::string& line) {
        std::istringstream words(line);
        std::string verb, name, type, value;
        words >> verb;
        if (verb == "quit") {
            return false;
        }
        if (verb == "set" || verb == "meta") {
            words >> name >> type >> std::ws;
            std::getline(words, value);
            const sdbus::Variant given = typed(type, value);
            (verb == "set" ? changes_ : new_metadata_)[name] = given;
            if (verb == "set") keep(name, type, given);
            if (verb == "meta") metadata_given_ = true;
        } else if (verb == "emit" || verb == "invalidate") {
            if (metadata_given_) {
                changes_["Metadata"] = sdbus::Variant(new_metadata_);
                metadata_ = new_metadata_;
            }
            std::vector<std::string> invalidated;
            if (verb == "invalidate") {
                for (const auto& change : changes_) invalidated.push_back(change.first);
                changes_.clear();
            }
            emit_changes(changes_, invalidated);
            changes_.clear();
            new_metadata_.clear();
            metadata_given_ = false;
        } else if (verb == "flood") {
            std::size_t count = 0;
            words >> count >> name;
            for (std::size_t i = 0; i < count; ++i) emit_changes({}, {name});
        } else if (verb == "flood-tracks") {
            std::size_t count = 0;
            words >> count;
            for (std::size_t i = 0; i < count; ++i) {
                const std::string id = "/flood/" + std::to_string(i);
                metadata_ = {{"mpris:trackid", sdbus::Variant(sdbus::ObjectPath(id))},
                             {"xesam:title", sdbus::Variant(std::to_string(i))},
                             {"mpris:length", sdbus::Variant(std::int64_t{60'000'000})}};
                status_ = "Playing";
                emit_changes({{"Metadata", sdbus::Variant(metadata_)},
                              {"PlaybackStatus", sdbus::Variant(status_)}},
                             {});
            }
        } else if (verb == "reads") {
            std::cout << "reads " << volume_reads_ << std::endl;
        } else if (verb == "seeked") {
            std::int64_t microseconds = 0;
            words >> microseconds;
            for (auto& one : presences_)
                one.object->emitSignal("Seeked")
                    .onInterface(player_interface)
                    .withArguments(microseconds);
        }
        std::cout << "done " << verb << std::endl;
        return true;
    }

    // PropertiesChanged from each of the player's connections.
    void emit_changes(const variant_map& changes, const std::vector<std::string>& invalidated) {
        for (auto& one : presences_) {
            auto signal =
                one.object->createSignal("org.freedesktop.DBus.Properties", "PropertiesChanged");
            signal << std::string(player_interface) << changes << invalidated;
            one.object->emitSignal(signal);
        }
    }

    // What GetAll answers from now on, where the value has the property's type.
    void keep(const std::string& name, const std::string& type, const sdbus::Variant& value) {
        if (name == "PlaybackStatus" && type == "s") status_ = value.get<std::string>();
        if (name == "LoopStatus" && type == "s") loop_ = value.get<std::string>();
        if (name == "Volume" && type == "d") volume_ = value.get<double>();
        if (name == "Shuffle" && type == "b") shuffle_ = value.get<bool>();
        if (name == "Position" && type == "x") position_ = value.get<std::int64_t>();
    }

    std::vector<presence> presences_;
    variant_map changes_;
    variant_map new_metadata_;
    bool metadata_given_ = false;
    std::string status_ = "Stopped";
    variant_map metadata_;
    double volume_ = 1;
    std::uint64_t volume_reads_ = 0;
    std::int64_t position_ = 0;
    std::string loop_ = "None";
    bool shuffle_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: mpris_test_player NAME [ANOTHER-NAME]...\n";
        return 2;
    }
    try {
        test_player player(std::vector<std::string>(argv + 1, argv + argc));
        return player.run();
    } catch (const std::exception& error) {
        std::cerr << "mpris_test_player: " << error.what() << "\n";
        return 1;
    }
}
