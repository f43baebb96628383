#include "follow_control.h"

#include <sdbus-c++/Error.h>
#include <sdbus-c++/IProxy.h>
#include <unistd.h>

#include <cstdint>
#include <tuple>

#include "command_failed.h"
#include "follow_session.h"

namespace tallyscope::standin {

namespace {

std::optional<bool> answer_of(const std::string& word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    return std::nullopt;
}

class not_a_follower : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The unique name of the connection that owns the follower's name, once the bus has told that
// it is one of this user's: a program of another user that took the name first is no follower
// that `send` may trust. Asked by that unique name, the follower cannot change under the call.
std::string trusted_follower(sdbus::IConnection& connection) {
    auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::string owner;
    bus->callMethod("GetNameOwner")
        .onInterface("org.freedesktop.DBus")
        .withArguments(std::string(control_bus::name))
        .storeResultsTo(owner);
    std::uint32_t user = 0;
    bus->callMethod("GetConnectionUnixUser")
        .onInterface("org.freedesktop.DBus")
        .withArguments(owner)
        .storeResultsTo(user);
    if (user != getuid())
        throw not_a_follower(std::string("standin: send: ") + control_bus::name +
                             " on the session bus is owned by a program of user id " +
                             std::to_string(user) + ", not by a follower of this user (id " +
                             std::to_string(getuid()) + "); nothing was sent");
    return owner;
}

}  // namespace

follow_control::follow_control(sdbus::IConnection& connection, control_handlers handlers,
                               host_output& output)
    : connection_(connection), handlers_(std::move(handlers)), output_(output) {}

void follow_control::start() {
    try {
        connection_.requestName(control_bus::name);
    } catch (const sdbus::Error& error) {
        output_.message(std::string("standin: follow: cannot take the name ") + control_bus::name +
                        " on the session bus (" + error.getMessage() +
                        "); standin send does not reach this follower");
        return;
    }
    object_ = sdbus::createObject(connection_, control_bus::path);
    object_->registerMethod("Run")
        .onInterface(control_bus::interface)
        .withInputParamNames("path", "answer")
        .withOutputParamNames("console", "messages")
        .implementedAs([this](const std::string& path, const std::string& answer) {
            if (!answer.empty() && !answer_of(answer))
                throw sdbus::Error(control_bus::failed,
                                   "the answer must be yes or no, not \"" + answer + "\"");
            try {
                sent_output out = handlers_.run(path, answer_of(answer));
                return std::make_tuple(std::move(out.console), std::move(out.messages));
            } catch (const command_failed& failure) {
                throw sdbus::Error(control_bus::failed, failure.what());
            } catch (const command_busy& busy) {
                throw sdbus::Error(control_bus::busy, busy.what());
            } catch (const sdbus::Error&) {
                throw;
            } catch (const std::exception& failure) {
                throw sdbus::Error(control_bus::failed, failure.what());
            }
        });
    object_->registerMethod("Menu")
        .onInterface(control_bus::interface)
        .withOutputParamNames("lines")
        .implementedAs([this] { return handlers_.menu(); });
    object_->registerMethod("Following")
        .onInterface(control_bus::interface)
        .withOutputParamNames("name")
        .implementedAs([this] { return handlers_.following(); });
    object_->finishRegistration();
}

int send_to_follower(std::span<const std::string> arguments, host_output& output) {
    if (arguments.size() > 2 || (arguments.size() == 2 && !answer_of(arguments[1]))) {
        output.message("standin: usage: standin send [MENU-PATH [yes|no]]");
        return 2;
    }
    try {
        auto connection = sdbus::createSessionBusConnection();
        auto follower =
            sdbus::createProxy(*connection, trusted_follower(*connection), control_bus::path);
        if (arguments.empty()) {
            std::vector<std::string> lines;
            follower->callMethod("Menu").onInterface(control_bus::interface).storeResultsTo(lines);
            for (const auto& line : lines) output.message(line);
            return 0;
        }
        sent_output out;
        follower->callMethod("Run")
            .onInterface(control_bus::interface)
            .withArguments(arguments[0], arguments.size() == 2 ? arguments[1] : std::string())
            .storeResultsTo(out.console, out.messages);
        for (const auto& line : out.console) output.console_line(line);
        for (const auto& line : out.messages) output.message(line);
        return 0;
    } catch (const not_a_follower& refusal) {
        output.message(refusal.what());
        return 1;
    } catch (const sdbus::Error& error) {
        if (error.getName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
            error.getName() == "org.freedesktop.DBus.Error.NameHasNoOwner") {
            output.message(
                "standin: send: no standin follow runs on the session bus (nothing "
                "owns " +
                std::string(control_bus::name) + ")");
        } else if (error.getName() == control_bus::failed || error.getName() == control_bus::busy) {
            output.message("standin: send: " + error.getMessage());
        } else {
            output.message("standin: send: cannot reach the follower on the session bus: " +
                           error.getMessage());
        }
        return 1;
    }
}

}  // namespace tallyscope::standin
