/*
 * Sorts figures, interpolates their quartiles, and judges these against a target to give a verdict
 * and its word.
 */
#include "spread.h"

#include <algorithm>

namespace tallyscope::bench {

namespace {

// The figure a fraction `at` of the way through the sorted figures.
double quantile(const std::vector<double>& sorted, double at) {
    // Four figures with `at` 0.25 give place 0.75, three quarters of the way from the first figure
    // to the second. The list must not be empty, or size() - 1 would wrap.
    const double place = at * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(place);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double part = place - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * part;
}

}  // namespace

spread spread_of(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75), values.size()};
}

verdict verdict_of(const spread& figures, const target& goal) {
    switch (goal.check) {
        case rule::at_most:
            // Against a limit of 1.15, quartiles of 1.10 and 1.15 pass, 1.16 and 1.20 fail, and
            // 1.10 and 1.20 are noisy.
            if (figures.q3 <= goal.value) return verdict::pass;
            return figures.q1 > goal.value ? verdict::fail : verdict::noisy;
        case rule::at_least:
            if (figures.q1 >= goal.value) return verdict::pass;
            return figures.q3 < goal.value ? verdict::fail : verdict::noisy;
        case rule::shown:
            break;
    }
    return verdict::info;
}

std::string_view verdict_word(verdict v) {
    switch (v) {
        case verdict::pass:
            return "pass";
        case verdict::fail:
            return "FAIL";
        case verdict::noisy:
            return "noisy";
        case verdict::info:
            break;
    }
    return "info";
}

}  // namespace tallyscope::bench
