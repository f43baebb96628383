#pragma once
// A host's failure sink for tests: keeps every failure text that a module hands in, and whose
// failure it was.

#include <string>
#include <vector>

#include "fake_service.h"
#include "host_failure_sink.h"

namespace tallyscope::testing {

class recording_sink final : public fake_service<host_failure_sink> {
  public:
    void on_failure(const char* message, failure_origin origin) noexcept override {
        failures.emplace_back(message);
        origins.push_back(origin);
    }

    std::vector<std::string> failures;
    std::vector<failure_origin> origins;
};

}  // namespace tallyscope::testing
