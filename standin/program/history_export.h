#pragma once
// `standin history --export FILE --as listenbrainz`: the plays shown (their range and filters)
// that counted, as ListenBrainz listens, one JSON object a line (JSON Lines), newest first.

#include <cstdint>

#include "durable_file.h"
#include "history_queries.h"

namespace tallyscope::standin {

struct exported_listens {
    std::int64_t listens = 0;
    // Counted plays left out: a listen needs an artist, and these have none.
    std::int64_t without_artist = 0;
    // Whether the plays out of range were counted (export_options::left_out).
    bool counted_out_of_range = false;
};

// How the listens are written, besides their range.
struct export_options {
    // Where given, the reading of the listens counts the plays out of range into it where it
    // can (visit_newest_first_once()).
    plays_out_of_range* left_out = nullptr;
    // Whether the text is written as text_for_terminal(text, terminal_layout::lines) shows it,
    // for a stream that shows text so (write_checked()).
    bool for_terminal = false;
};

// Writes the listens through `write` in pieces of about a megabyte; history_error when the
// history cannot answer.
exported_listens export_listens(const history_database& database, const history_range& range,
                                const file_writer& write, const export_options& options = {});

}  // namespace tallyscope::standin
