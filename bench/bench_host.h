#pragma once
// The unit tests' fake host with the services switched on, and a console that only counts what it
// is given, so that a benchmark does not measure a growing transcript.

#include <cstddef>

#include "console.h"
#include "fake_host.h"
#include "fake_service.h"
#include "host_services.h"

namespace tallyscope::bench {

class counting_console final : public testing::fake_service<console_receiver> {
  public:
    void print(const char*, std::size_t size) override { bytes += size; }

    std::size_t bytes = 0;
};

struct bench_host {
    bench_host() {
        fake.remove(console_receiver::class_guid, fake.console);
        fake.add(console);
        services.set_api(&fake);
        services.set_available(true);
    }
    bench_host(const bench_host&) = delete;
    bench_host& operator=(const bench_host&) = delete;

    testing::fake_host fake;
    counting_console console;
    host_services services;
};

}  // namespace tallyscope::bench
