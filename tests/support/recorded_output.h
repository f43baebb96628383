#pragma once
// The stand-in host's output kept in memory, for tests that run the host in their own process.

#include <string>
#include <string_view>
#include <vector>

#include "host_output.h"

namespace tallyscope::testing {

class recorded_output final : public standin::host_output {
  public:
    void console_line(std::string_view text) override { console.emplace_back(text); }
    void message(std::string_view text) override { messages.emplace_back(text); }
    // Whether a message holds `part`.
    bool said(std::string_view part) const {
        for (const auto& line : messages)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> console;
    std::vector<std::string> messages;
};

}  // namespace tallyscope::testing
