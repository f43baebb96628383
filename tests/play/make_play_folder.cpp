// make_play_folder FOLDER: makes the test folder of audio files (play_folder.h) for the
// end-to-end test of `standin play`. Exit status 0 when it is made; otherwise it prints
// "SKIPPED: " and the reason, which the test takes as a skip, and ends with status 1.

#include <cstdio>

#include "play_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_play_folder FOLDER\n", stderr);
        return 2;
    }
    if (const auto reason = tallyscope::testing::make_play_folder(argv[1])) {
        std::printf("SKIPPED: %s\n", reason->c_str());
        return 1;
    }
    return 0;
}
