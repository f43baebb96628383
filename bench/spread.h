#pragma once
// The median and quartiles of a set of figures, and what a target makes of them: met when the
// whole interquartile range is on the target's side, missed when the whole range is on the other
// side, and noisy when the range straddles the target. A single figure (a peak of memory, a count)
// is a range of one point.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tallyscope::bench {

struct spread {
    double median = 0;
    double q1 = 0;  // the first quartile
    double q3 = 0;  // the third quartile
    std::size_t count = 0;
};

// Quartiles by linear interpolation between the sorted figures; a count of 0 when there are none.
spread spread_of(std::vector<double> values);

// The target applies to a line's ratio when it has a floor, else to its figure.
enum class rule { at_most, at_least, shown };

struct target {
    rule check = rule::shown;
    double value = 0;
};

enum class verdict { pass, fail, noisy, info };

verdict verdict_of(const spread& figures, const target& goal);

// "pass", "FAIL", "noisy", "info".
std::string_view verdict_word(verdict v);

}  // namespace tallyscope::bench
