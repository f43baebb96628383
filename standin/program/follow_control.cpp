/*
 * Lets one standin process ask another for work over the session bus. On the follower's side,
 * follow_control takes a well-known name and registers an object whose methods pass calls to the
 * handlers it was given. On the caller's side, send_to_follower and reports_of_follower look up
 * who owns that name, check the owner's user and then call it. Failures cross the bus as named
 * errors, and the callers choose their message by that name, so both sides must agree on the
 * names. Profiles are compared as the text that profile_identity makes, which each side computes
 * for itself.
 */
#include "follow_control.h"

#include <sdbus-c++/Error.h>
#include <sdbus-c++/IProxy.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <tuple>

#include "command_failed.h"
#include "follow_session.h"
#include "module_reports.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

// A handler's failure as the error the caller gets.
template <typename Handler>
auto answered_by(Handler&& handler) {
    // A failed and a busy command become errors of different names, because the callers tell them
    // apart. sdbus::Error is itself a std::exception, so its handler must stand before the last
    // one; otherwise an error that already has its name would be renamed to failed.
    try {
        return handler();
    } catch (const command_failed& failure) {
        throw sdbus::Error(control_bus::failed, failure.what());
    } catch (const command_busy& busy) {
        throw sdbus::Error(control_bus::busy, busy.what());
    } catch (const sdbus::Error&) {
        throw;
    } catch (const std::exception& failure) {
        throw sdbus::Error(control_bus::failed, failure.what());
    }
}

// Anything but these two exact words gives nothing, the empty answer included, so the caller has
// to tell a wrong word from no answer.
std::optional<bool> answer_of(const std::string& word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    return std::nullopt;
}

// A type of its own, so that the callers can print its text as it stands instead of reporting a
// bus failure.
class not_a_follower : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The unique name of the connection that owns the follower's name, once the bus has told that
// it is one of this user's: a program of another user that took the name first is no follower
// that `send` may trust. Asked by that unique name, the follower cannot change under the call.
std::string trusted_follower(sdbus::IConnection& connection, std::string_view command) {
    auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::string owner;
    // When nobody owns the name, the bus answers with the error NameHasNoOwner. It passes through
    // here to the callers, which take it to mean that no follower runs.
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
        throw not_a_follower("standin: " + std::string(command) + ": " + control_bus::name +
                             " on the session bus is owned by a program of user id " +
                             std::to_string(user) + ", not by a follower of this user (id " +
                             std::to_string(getuid()) + "); nothing was sent");
    return owner;
}

}  // namespace

// Makes the text by which two processes can tell that they mean the same profile: absolute, with
// links resolved as far as the path exists, so a folder that is not there yet is accepted too.
// When the file system cannot be asked, the path is only tidied as text: /a/b/../c becomes /a/c.
std::string profile_identity(const std::filesystem::path& profile) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(profile, error);
    if (error) return path_to_utf8(profile.lexically_normal());
    auto resolved = std::filesystem::weakly_canonical(absolute, error);
    return path_to_utf8(error ? absolute.lexically_normal() : resolved);
}

// The identity is computed once, so a relative profile is resolved against the working directory
// at construction, not at each call.
follow_control::follow_control(sdbus::IConnection& connection, control_handlers handlers,
                               const std::filesystem::path& profile, host_output& output)
    : connection_(connection),
      handlers_(std::move(handlers)),
      profile_(profile_identity(profile)),
      output_(output) {}

void follow_control::start() {
    try {
        // A name that cannot be taken is told and not thrown, so the caller carries on; no object
        // is registered then.
        connection_.requestName(control_bus::name);
    } catch (const sdbus::Error& error) {
        output_.message(std::string("standin: follow: cannot take the name ") + control_bus::name +
                        " on the session bus (" + error.getMessage() +
                        "); standin send does not reach this follower");
        return;
    }
    // The method handlers below capture this, so the follow_control must stay at its address for
    // as long as they can be called.
    object_ = sdbus::createObject(connection_, control_bus::path);
    object_->registerMethod("Run")
        .onInterface(control_bus::interface)
        .withInputParamNames("path", "answer")
        .withOutputParamNames("console", "messages")
        .implementedAs([this](const std::string& path, const std::string& answer) {
            // This asks whether the word was understood, not what it says: "no" gives an optional
            // that holds false, and passes. An empty answer skips the check and reaches the
            // handler as no answer.
            if (!answer.empty() && !answer_of(answer))
                throw sdbus::Error(control_bus::failed,
                                   "the answer must be yes or no, not \"" + answer + "\"");
            return answered_by([&] {
                sent_output out = handlers_.run(path, answer_of(answer));
                return std::make_tuple(std::move(out.console), std::move(out.messages));
            });
        });
    object_->registerMethod("Reports")
        .onInterface(control_bus::interface)
        .withInputParamNames("profile", "names")
        .withOutputParamNames("reports", "messages")
        .implementedAs([this](const std::string& profile, const std::vector<std::string>& names) {
            // The refusal has an error name of its own, which reports_of_follower treats like
            // having no follower at all.
            if (profile != profile_)
                throw sdbus::Error(control_bus::other_profile,
                                   "this follower holds the profile " + profile_);
            // All names are checked before the handler runs, so one unknown name refuses the whole
            // call.
            for (const auto& name : names)
                if (std::find(module_reports.begin(), module_reports.end(), name) ==
                    module_reports.end())
                    throw sdbus::Error(control_bus::failed, "no report is named " + name);
            return answered_by([&] {
                sent_reports out = handlers_.reports(names);
                return std::make_tuple(std::move(out.reports), std::move(out.messages));
            });
        });
    object_->registerMethod("Menu")
        .onInterface(control_bus::interface)
        .withOutputParamNames("lines")
        .implementedAs([this] { return handlers_.menu(); });
    object_->registerMethod("Following")
        .onInterface(control_bus::interface)
        .withOutputParamNames("name")
        .implementedAs([this] { return handlers_.following(); });
    // Publishes the object with the methods added above, so a new method has to be registered
    // before this call.
    object_->finishRegistration();
}

// Returns the exit status: 2 for an unknown report name, which is found before the bus is touched,
// 1 when the follower cannot be reached or answers with an error, and 0 otherwise. Without
// arguments it prints the follower's menu.
int send_to_follower(std::span<const std::string> arguments, host_output& output) {
    // A report by its name, as `report` takes it; anything else with a / is a menu path.
    std::string path = arguments.empty() ? std::string() : arguments[0];
    if (!arguments.empty() && path.find('/') == std::string::npos) {
        const auto* report = report_named(path);
        if (!report) {
            output.message("standin: send: no report is named " + path + " (the reports: " +
                           known_reports() + "; or give a menu path below Help)");
            return 2;
        }
        // Run takes menu paths only, so a report's name is turned into the path of its menu entry.
        path = std::string(report_menu) + std::string(*report);
    }
    try {
        auto connection = sdbus::createSessionBusConnection();
        // The proxy only refers to the connection, so the connection is declared first and
        // outlives it.
        auto follower = sdbus::createProxy(*connection, trusted_follower(*connection, "send"),
                                           control_bus::path);
        if (arguments.empty()) {
            std::vector<std::string> lines;
            follower->callMethod("Menu").onInterface(control_bus::interface).storeResultsTo(lines);
            for (const auto& line : lines) output.message(line);
            return 0;
        }
        sent_output out;
        // A missing answer travels as an empty string, which Run takes as no answer given.
        follower->callMethod("Run")
            .onInterface(control_bus::interface)
            .withArguments(path, arguments.size() == 2 ? arguments[1] : std::string())
            .storeResultsTo(out.console, out.messages);
        for (const auto& line : out.console) output.console_line(line);
        for (const auto& line : out.messages) output.message(line);
        return 0;
    } catch (const not_a_follower& refusal) {
        output.message(refusal.what());
        return 1;
    } catch (const sdbus::Error& error) {
        // NameHasNoOwner comes from the lookup of the owner. ServiceUnknown can come later, when
        // the owner leaves the bus between the lookup and the call.
        if (error.getName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
            error.getName() == "org.freedesktop.DBus.Error.NameHasNoOwner") {
            output.message(
                "standin: send: no standin follow runs on the session bus (nothing "
                "owns " +
                std::string(control_bus::name) + ")");
        } else if (error.getName() == control_bus::failed || error.getName() == control_bus::busy) {
            // These two names carry the follower's own explanation, so its text is passed on
            // without blaming the bus.
            output.message("standin: send: " + error.getMessage());
        } else {
            output.message("standin: send: cannot reach the follower on the session bus: " +
                           error.getMessage());
        }
        return 1;
    }
}

// Gives the reports in the order of names, or nothing when no follower supplied them. A missing
// bus, a missing follower and one of another profile give nothing without a message; other bus
// errors are told.
std::optional<std::vector<printed_report>> reports_of_follower(
    const std::filesystem::path& profile, const std::vector<std::string>& names,
    host_output& output) {
    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = sdbus::createSessionBusConnection();
    } catch (const sdbus::Error&) {
        return std::nullopt;  // no session bus: no follower either
    }
    try {
        auto follower = sdbus::createProxy(*connection, trusted_follower(*connection, "report"),
                                           control_bus::path);
        std::vector<std::vector<std::string>> reports;
        std::vector<std::string> messages;
        follower->callMethod("Reports")
            .onInterface(control_bus::interface)
            .withArguments(profile_identity(profile), names)
            .storeResultsTo(reports, messages);
        for (const auto& line : messages) output.message(line);
        // The reports come without their names and are paired with them by position. Three names
        // and two reports would make the loop below read past the end of the answer.
        if (reports.size() != names.size()) {
            output.message("standin: report: the follower answered " +
                           std::to_string(reports.size()) + " reports for " +
                           std::to_string(names.size()));
            return std::nullopt;
        }
        std::vector<printed_report> printed;
        for (std::size_t i = 0; i < names.size(); ++i)
            printed.push_back({names[i], std::move(reports[i])});
        return printed;
    } catch (const not_a_follower& refusal) {
        output.message(refusal.what());
        return std::nullopt;
    } catch (const sdbus::Error& error) {
        const bool absent = error.getName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                            error.getName() == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
                            error.getName() == control_bus::other_profile;
        // No follower of this profile on the bus says nothing: the lock's holder is named.
        if (error.getName() == control_bus::busy)
            output.message("standin: report: " + error.getMessage());
        else if (!absent)
            output.message("standin: report: the follower on the session bus did not answer: " +
                           error.getMessage());
        return std::nullopt;
    }
}

}  // namespace tallyscope::standin
