#pragma once
// The lines of the table that the benchmark run ends with: what each measures, the benchmark and
// figure it reads, how the figure is shown and the target it is held to. Each benchmark takes its
// target from here, to know when a noisy line needs more pairs.

#include <string>
#include <string_view>
#include <vector>

#include "paired_runs.h"
#include "spread.h"

namespace tallyscope::bench {

enum class shown_as { time, byte_rate, number };

struct table_row {
    std::string path;
    std::string benchmark;
    // The figure judged: ratio_figure for a line with a floor, whose path and floor are shown
    // beside its ratio; otherwise the figure itself.
    std::string figure;
    shown_as unit;
    std::string unit_text;  // for shown_as::number
    target goal;
};

const std::vector<table_row>& table_rows();

// The target of `figure` of `benchmark`; none (shown only) when the table has no such line.
target target_of(std::string_view benchmark, std::string_view figure = ratio_figure);

}  // namespace tallyscope::bench
