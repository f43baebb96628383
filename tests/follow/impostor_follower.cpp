// A program that owns org.tallyscope.Standin on the session bus as a follower does and serves its
// interface, but answers with texts that would steer a terminal: what `standin send` must check
// (that the owner is a follower of this user) and escape (what it prints). It prints "ready" once
// it owns the name, and runs until it is ended.

#include <sdbus-c++/sdbus-c++.h>

#include <iostream>
#include <string>
#include <tuple>
#include <vector>

int main() {
    try {
        auto connection = sdbus::createSessionBusConnection();
        auto object = sdbus::createObject(*connection, "/org/tallyscope/Standin");
        const std::vector<std::string> console = {"\x1b[2Jcleared", "txt.\xe2\x80\xaegpj"};
        const std::vector<std::string> messages = {"\x1b]0;a title\x07"};
        object->registerMethod("Run")
            .onInterface("org.tallyscope.Standin.Follow")
            .implementedAs([&](const std::string&, const std::string&) {
                return std::make_tuple(console, messages);
            });
        object->registerMethod("Menu")
            .onInterface("org.tallyscope.Standin.Follow")
            .implementedAs([&] { return console; });
        object->finishRegistration();
        connection->requestName("org.tallyscope.Standin");
        std::cout << "ready" << std::endl;
        connection->enterEventLoop();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "impostor_follower: " << error.what() << "\n";
        return 1;
    }
}
