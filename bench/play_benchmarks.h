#pragma once
// The names of the play benchmarks and their counters, which the ratio table reads.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyscope::bench {

// `standin play` of a folder of this many files, and the larger folder that shows how it scales.
inline constexpr std::size_t play_file_count = 2000;
inline constexpr std::size_t play_scale_file_count = 100000;

// `standin --no-history play`: the reading and the playing, without the row that the listening
// history writes for every track, whose cost has a measure of its own.
inline std::string play_benchmark(std::size_t files) {
    return "play/" + std::to_string(files) + "_files";
}
// `standin play` as a user runs it, the listening history written.
inline std::string play_with_history_benchmark(std::size_t files) {
    return play_benchmark(files) + "_with_history";
}
// Its limit: TagLib alone reading the same files' tags and properties, each opened by name.
inline std::string play_limit_benchmark(std::size_t files) {
    return play_benchmark(files) + "_limit_taglib";
}
inline constexpr std::string_view files_per_second = "files_per_s";
inline constexpr std::string_view peak_resident_mb = "peak_rss_mb";  // of 10^6 bytes

// Refusing a file of 1 GiB that holds no audio, named like an MP3 file.
inline constexpr std::string_view refuse_benchmark = "refuse/1gib_not_audio";

// The 2,000 files read by the stand-in's audio library with TagLib's accurate and fast readings.
inline constexpr std::string_view exact_read_benchmark = "read/exact";
inline constexpr std::string_view estimated_read_benchmark = "read/estimated";
// How many of the files the two readings give another length or bitrate.
inline constexpr std::string_view files_differing = "files_differing";

}  // namespace tallyscope::bench
