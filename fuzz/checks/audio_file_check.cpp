/*
 * Splits one fuzz input into a name extension and content, writes the content to a file and has
 * the audio reader read that file twice. Both readings must agree before either is judged. A
 * refusal must then carry no fields and the reason that fits the content, while an accepted file
 * goes on to the field rules in `stream_fault`. The result is the text of the first rule broken,
 * or an empty string.
 */
#include "audio_file_check.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "audio_file.h"
#include "audio_input.h"
#include "formats.h"
#include "input_folder.h"

namespace tallyscope::reliability {
namespace {

namespace fs = std::filesystem;

// The whole text must be one decimal number: "44100" gives 44100, while "", "44100 Hz" and a value
// too large for long long give nothing.
std::optional<long long> number(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The first rule an accepted file's fields break; empty when none.
std::string stream_fault(const audio::audio_fields& read, std::size_t size) {
    const auto& fields = read.fields;
    // Presence comes first, because the lookups with `at` further down rely on each of these names
    // being there.
    for (const auto* name :
         {"bitrate", "samplerate", "__bitspersample", "__channels", "length_seconds", "filesize",
          "filename", "info:codec", "info:encoding"})
        if (!fields.contains(name)) return std::string("an accepted file has no field ") + name;
    const auto in_range = [&](const char* name, long long low, long long high) -> std::string {
        const auto value = number(fields.at(name));
        if (value && *value >= low && *value <= high) return {};
        return std::string(name) + " is " + fields.at(name) + ", not from " + std::to_string(low) +
               " to " + std::to_string(high);
    };
    const std::string_view encoding = fields.at("info:encoding");
    const bool synthesized = encoding == "synthesized";
    // A synthesized file must give a rate of exactly 0, as both bounds become 0; for any other
    // encoding 0 is out of range and the lowest rate is 1.
    for (const auto& fault :
         {in_range("samplerate", synthesized ? 0 : 1, synthesized ? 0 : audio::highest_rate),
          in_range("__channels", 1, 65535), in_range("bitrate", 0, 1LL << 31),
          in_range("length_seconds", 0, 1LL << 31)})
        if (!fault.empty()) return fault;
    // An empty bit depth is accepted; the range applies only once there is a value.
    if (fields.at("__bitspersample") != "") {
        if (auto fault = in_range("__bitspersample", 1, 64); !fault.empty()) return fault;
    }
    if (fields.at("filesize") != std::to_string(size))
        return "filesize is " + fields.at("filesize") + " for a file of " + std::to_string(size);
    if (fields.at("filename") != "input") return "filename is " + fields.at("filename");
    const bool named_encoding =
        encoding == "lossless" || encoding == "lossy" || synthesized || encoding.empty();
    if (!named_encoding) return "info:encoding is " + std::string(encoding);
    // Codec and encoding are either both empty or both filled; one without the other is a fault.
    if (encoding.empty() != fields.at("info:codec").empty())
        return "info:codec \"" + fields.at("info:codec") + "\" with info:encoding \"" +
               std::string(encoding) + "\"";
    return {};
}

}  // namespace

std::string check_audio_file(std::span<const std::uint8_t> input) {
    static const input_folder folder("audio");
    const auto [extension, content] = split_audio_input(input);
    // An input of "mp3", a zero byte and ten more bytes becomes input.mp3 with a size of 10; the
    // name's stem stays "input", which `stream_fault` expects as the filename.
    const auto file = folder.path() / (extension.empty() ? "input" : "input." + extension);
    {
        // The inner scope closes the stream before the reader opens the file, and truncation drops
        // what an earlier input left under the same name.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()),
                  static_cast<std::streamsize>(content.size()));
        if (!out) return "cannot write the input's file " + file.string();
    }
    const auto read = audio::read_audio_file(file);
    const auto again = audio::read_audio_file(file);
    if (read.error != again.error || read.fields.fields != again.fields.fields)
        return "a second reading differs: \"" + read.error + "\", then \"" + again.error + "\"";
    if (!read.ok()) {
        if (!read.fields.fields.empty()) return "a refused file has fields: " + read.error;
        const std::string_view expected = content.empty() ? "empty file" : "not an audio file";
        if (read.error != expected)
            return "refused with \"" + read.error + "\" where \"" + std::string(expected) +
                   "\" is the reason";
        return {};
    }
    if (content.empty()) return "an empty file is accepted";
    return stream_fault(read.fields, content.size());
}

}  // namespace tallyscope::reliability
