#pragma once
// Names each case of a table-driven test after the `name` field of its row:
//   INSTANTIATE_TEST_SUITE_P(cases, suite, ::testing::ValuesIn(rows), case_name{});
// Beside the row type, `void PrintTo(const row& r, std::ostream* os) { *os << r.name; }` keeps
// GoogleTest from listing each case with a dump of its bytes.

#include <gtest/gtest.h>

#include <string>

namespace tallyscope::testing {

struct case_name {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

}  // namespace tallyscope::testing
