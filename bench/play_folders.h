#pragma once
// The folders of audio files that the play benchmarks read: small files of the four common
// formats, encoded at the start of the run by the installed encoders (sox, flac, lame, oggenc),
// then laid out as albums of 500 files each, every file a hard link to one of the encoded ones, so
// that 100,000 files take no more disk than a few. Every file is a file of its own to the reader
// (its own name, opened and read on its own); only the page cache is shared, as it is for any
// collection read twice.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace tallyscope::bench {

struct play_folder {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;  // every file below it, in no particular order
};

class play_folders {
  public:
    // Made once, at the first call; the benchmarks' figures when they cannot be made.
    static play_folders& get();

    play_folders(const play_folders&) = delete;
    play_folders& operator=(const play_folders&) = delete;

    // Why the folders could not be made; empty when they were.
    const std::string& problem() const noexcept { return problem_; }
    // A folder of `count` files, made at its first use.
    const play_folder& files(std::size_t count);
    // A file of `size` bytes that holds no byte but zeros (a sparse file: it takes no disk), named
    // like an MP3 file.
    std::filesystem::path not_audio(std::uintmax_t size);
    // A fresh profile folder for one run of the stand-in.
    std::filesystem::path fresh_profile();

  private:
    play_folders();

    scratch_folder scratch_{"play"};
    const std::filesystem::path& root_ = scratch_.path();
    std::vector<std::filesystem::path> encoded_;
    std::vector<std::pair<std::size_t, play_folder>> folders_;
    std::string problem_;
    std::size_t profiles_ = 0;
};

}  // namespace tallyscope::bench
