#include "audio_file.h"

#include <audioproperties.h>
#include <tfilestream.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "codec_table.h"
#include "open_audio.h"
#include "tag_fields.h"

namespace tallyscope::audio {
namespace {

read_result failure(std::string reason) { return {{}, std::move(reason)}; }

read_result cannot_open(std::error_code error) {
    return failure("cannot open: " + error.message());
}

// Why the file cannot be read as a track before any reader looks at it; empty when it can be.
std::optional<read_result> unreadable(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error) return cannot_open(error);
    if (std::filesystem::is_directory(status)) {
        return cannot_open(std::make_error_code(std::errc::is_a_directory));
    }
    // Opening a pipe or a device could block or read without end.
    if (!std::filesystem::is_regular_file(status)) return failure("not a regular file");
    // The system's own reason for a refusal, such as missing permission, which TagLib would not
    // pass on.
    std::FILE* opened = std::fopen(file.string().c_str(), "rb");
    if (opened == nullptr) return cannot_open(std::error_code(errno, std::generic_category()));
    std::fclose(opened);
    const auto size = std::filesystem::file_size(file, error);
    if (error) return cannot_open(error);
    if (size == 0) return failure("empty file");
    return std::nullopt;
}

audio_fields fields_of(const std::filesystem::path& file, const opened_audio& opened) {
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
    fields["filesize"] = std::to_string(std::filesystem::file_size(file));
    fields["filename"] = file.stem().string();
    fields["info:codec"] = std::string(codec.codec);
    fields["info:encoding"] = std::string(codec.encoding);
    add_tag_fields(opened.tags, fields);
    return result;
}

}  // namespace

read_result read_audio_file(const std::filesystem::path& file) {
    if (auto refused = unreadable(file)) return std::move(*refused);
    TagLib::FileStream stream(file.c_str(), true);
    if (!stream.isOpen()) return failure("cannot open");
    const auto opened = open_audio(stream, lower_extension(file));
    if (!opened.file) return failure("not an audio file");
    return {fields_of(file, opened), {}};
}

}  // namespace tallyscope::audio
