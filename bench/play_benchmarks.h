#pragma once
// The names of the play benchmarks and their figures, which the ratio table reads.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyscope::bench {

// `standin play` of a folder of this many files, and the larger folder that shows how it scales.
inline constexpr std::size_t play_file_count = 2000;
inline constexpr std::size_t play_scale_file_count = 100000;

// `standin play` as a user runs it, the listening history written; against a bare TagLib loop
// over the same files (for the smaller folder) or against the smaller folder's files per second.
inline std::string play_benchmark(std::size_t files) {
    return "play/" + std::to_string(files) + "_files";
}
// `standin --no-history play`: the reading and the playing alone, against the TagLib loop.
inline std::string play_without_history_benchmark(std::size_t files) {
    return play_benchmark(files) + "_no_history";
}

// Refusing a file of 1 GiB that holds no audio, named like an MP3 file.
inline constexpr std::string_view refuse_benchmark = "refuse/1gib_not_audio";

// The 2,000 files read by the stand-in's audio library with TagLib's accurate reading (play's),
// against its fast one; and how many of the files the two give another length or bitrate.
inline constexpr std::string_view read_styles_benchmark = "read/accurate_vs_fast";
inline constexpr std::string_view files_differing = "files_differing";

}  // namespace tallyscope::bench
