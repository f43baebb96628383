#pragma once
// A host's failure sink for tests: keeps every failure text that a module hands in.

#include <string>
#include <vector>

#include "fake_service.h"
#include "host_failure_sink.h"

namespace tallyscope::testing {

class recording_sink final : public fake_service<host_failure_sink> {
  public:
    void on_failure(const char* message) override { failures.emplace_back(message); }

    std::vector<std::string> failures;
};

}  // namespace tallyscope::testing
