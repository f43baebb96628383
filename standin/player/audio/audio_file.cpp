#include "audio_file.h"

#include <audioproperties.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "codec_table.h"
#include "file_stream.h"
#include "open_audio.h"
#include "tag_fields.h"

namespace tallyscope::audio {
namespace {

read_result failure(std::string reason) { return {{}, std::move(reason)}; }

read_result cannot_open(std::error_code error) {
    return failure("cannot open: " + error.message());
}

// The file open for reading, or why it cannot be read as a track before any reader looks at it.
struct opened_file {
    std::unique_ptr<file_stream> stream;
    read_result refused;
};

opened_file refuse(read_result why) { return {nullptr, std::move(why)}; }

std::error_code system_reason() { return {errno, std::generic_category()}; }

opened_file open_file(const std::filesystem::path& file) {
    // The kind of file is known before it is opened: opening a device can have effects of its own.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return refuse(cannot_open(system_reason()));
    if (S_ISDIR(status.st_mode)) {
        return refuse(cannot_open(std::make_error_code(std::errc::is_a_directory)));
    }
    // Reading a pipe or a device could block or read without end.
    if (!S_ISREG(status.st_mode)) return refuse(failure("not a regular file"));
    // Not blocking: should a pipe have taken the file's place since, opening it does not wait for
    // a writer, and the open file's own status refuses it.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return refuse(cannot_open(system_reason()));
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const auto why =
            S_ISREG(status.st_mode) ? cannot_open(system_reason()) : failure("not a regular file");
        ::close(descriptor);
        return refuse(why);
    }
    auto stream = std::make_unique<file_stream>(descriptor, long(status.st_size), file.string());
    if (status.st_size == 0) return refuse(failure("empty file"));
    return {std::move(stream), {}};
}

audio_fields fields_of(const std::filesystem::path& file, long size, const opened_audio& opened) {
    const auto& properties = *opened.file->audioProperties();
    const auto codec = codec_of(opened.kind, opened.code);
    // A lossy stream has no sample depth of its own, only the one its decoder chooses.
    const bool has_depth = codec.encoding == lossless && opened.bits_per_sample > 0;
    audio_fields result;
    auto& fields = result.fields;
    fields["bitrate"] = std::to_string(properties.bitrate());
    fields["samplerate"] = std::to_string(properties.sampleRate());
    fields["__bitspersample"] = has_depth ? std::to_string(opened.bits_per_sample) : "";
    fields["__channels"] = std::to_string(properties.channels());
    fields["length_seconds"] = std::to_string(properties.lengthInSeconds());
    fields["filesize"] = std::to_string(size);
    fields["filename"] = file.stem().string();
    fields["info:codec"] = std::string(codec.codec);
    fields["info:encoding"] = std::string(codec.encoding);
    add_tag_fields(opened.tags, fields);
    return result;
}

}  // namespace

read_result read_audio_file(const std::filesystem::path& file) {
    auto [stream, refused] = open_file(file);
    if (!stream) return refused;
    const auto opened = open_audio(*stream, lower_extension(file));
    if (!opened.file) return failure("not an audio file");
    return {fields_of(file, stream->length(), opened), {}};
}

}  // namespace tallyscope::audio
