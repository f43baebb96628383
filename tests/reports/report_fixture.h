#pragma once
// Runs one report against the fake host and hands back the console lines it wrote.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "report_index.h"

namespace tallyscope::testing {

using lines = std::vector<std::string>;

class report_test : public ::testing::Test, public component_fixture {
  protected:
    lines run(std::uint32_t index) {
        host.console.clear();
        write_report(index, tallies, services);
        return host.console.lines;
    }

    // Appends `tail` to `head`: expected reports share their openings.
    static lines joined(lines head, const lines& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }

    void set_stamp(cfg_uint store::*year, cfg_uint store::*month, cfg_uint store::*day,
                   cfg_uint store::*hour, cfg_uint store::*minute, cfg_uint store::*second,
                   const std::uint32_t (&fields)[6]) {
        tallies.*year = fields[0];
        tallies.*month = fields[1];
        tallies.*day = fields[2];
        tallies.*hour = fields[3];
        tallies.*minute = fields[4];
        tallies.*second = fields[5];
    }
};

// Whole reports are compared line by line, byte for byte.
#define EXPECT_REPORT(actual, expected) EXPECT_THAT(actual, ::testing::ElementsAreArray(expected))

}  // namespace tallyscope::testing
