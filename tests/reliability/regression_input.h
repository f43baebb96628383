#pragma once
// The inputs of one regression folder: what the fuzz targets once failed on, and inputs picked
// by hand, compiled into the test.

#include <cstdint>
#include <span>
#include <string_view>

namespace tallyscope::reliability {

struct regression_input {
    std::string_view name;
    std::span<const std::uint8_t> bytes;
};

// One function per folder of fuzz/regressions, as tallyscope_embed_inputs defines it.
std::span<const regression_input> restore_regressions();
std::span<const regression_input> text_to_number_regressions();
std::span<const regression_input> script_regressions();
std::span<const regression_input> title_format_regressions();
std::span<const regression_input> shell_line_regressions();  // where the shell is built
// Where the history is kept.
std::span<const regression_input> history_look_regressions();
std::span<const regression_input> listenbrainz_read_regressions();
std::span<const regression_input> scrobbler_log_read_regressions();
// Where the audio reader is built (TALLYSCOPE_HAVE_TAGLIB).
std::span<const regression_input> audio_file_regressions();

}  // namespace tallyscope::reliability
