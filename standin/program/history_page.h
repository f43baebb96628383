#pragma once
// `standin history --html FILE`: one self-contained page (no network, no scripts, no fonts of its
// own, which its content security policy enforces) of charts drawn as inline SVG, each with its
// title and its axes, above the tables that the charts draw: listening time per period, listening
// by hour of day and weekday, the shares of codecs, sample rates and bit depths in the time
// played, and the top artists and tracks.

#include <string>
#include <vector>

#include "history_tables.h"

namespace tallyscope::standin {

// Each chart's place on the page, in CSS pixels from the page's top left corner, is given on its
// svg element as data-left, data-top, width and height, so that a test can find it on a
// screenshot.
std::string history_page(const history_request& request, const std::vector<history_table>& tables,
                         const std::vector<hour_sums>& hours);

}  // namespace tallyscope::standin
