// The floor of `standin play`: a bare TagLib loop over the audio files below a folder, each opened
// by name with its reader chosen by its extension, as TagLib does by itself, with the reading
// style `play` uses, and every audio property and tag read. Run as a program of its own, like
// `play`, so that the two are measured alike. The exit status is 1 when a file cannot be read.
//
//   tallyscope_taglib_loop FOLDER

#include <fileref.h>
#include <tag.h>
#include <tpropertymap.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tallyscope_taglib_loop FOLDER\n", stderr);
        return 2;
    }
    unsigned long long sum = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file()) continue;
        const TagLib::FileRef read(entry.path().c_str(), true, TagLib::AudioProperties::Accurate);
        const auto* properties = read.isNull() ? nullptr : read.audioProperties();
        if (properties == nullptr) {
            std::fprintf(stderr, "cannot read %s\n", entry.path().c_str());
            return 1;
        }
        sum += static_cast<unsigned long long>(properties->lengthInMilliseconds() +
                                               properties->bitrate() + properties->sampleRate() +
                                               properties->channels());
        sum += read.file()->properties().size();
    }
    std::printf("%llu\n", sum);
    return 0;
}
