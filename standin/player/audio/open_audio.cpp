#include "open_audio.h"

#include <aifffile.h>
#include <apefile.h>
#include <apetag.h>
#include <asffile.h>
#include <audioproperties.h>
#include <flacfile.h>
#include <id3v1tag.h>
#include <id3v2framefactory.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <itfile.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <oggflacfile.h>
#include <opusfile.h>
#include <s3mfile.h>
#include <speexfile.h>
#include <trueaudiofile.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <wavpackfile.h>
#include <xiphcomment.h>
#include <xmfile.h>

#include <array>
#include <type_traits>

#include "codec_table.h"

namespace tallyscope::audio {
namespace {

using TagLib::IOStream;
using read_style = TagLib::AudioProperties::ReadStyle;

// Exact lengths and bitrates are worth a scan of the file: only the few tracks that a script
// names are read.
constexpr read_style style = TagLib::AudioProperties::Accurate;

bool within_limits(container kind, const TagLib::AudioProperties& properties) {
    const auto& limits = limits_of(kind);
    const int rate = properties.sampleRate();
    const int channels = properties.channels();
    return rate >= limits.lowest_rate && rate <= limits.highest_rate && channels >= 1 &&
           channels <= limits.most_channels && properties.lengthInMilliseconds() >= 0 &&
           properties.bitrate() >= 0;
}

// What each reader says about the stream inside, where its container can hold several kinds.
std::uint32_t stream_code_of(const TagLib::File&) { return stream_code::unknown; }
std::uint32_t stream_code_of(const TagLib::MPEG::File& file) {
    return std::uint32_t(file.audioProperties()->layer());
}
std::uint32_t stream_code_of(const TagLib::MP4::File& file) {
    switch (file.audioProperties()->codec()) {
        case TagLib::MP4::Properties::AAC:
            return stream_code::aac;
        case TagLib::MP4::Properties::ALAC:
            return stream_code::alac;
        default:
            return stream_code::unknown;
    }
}
std::uint32_t stream_code_of(const TagLib::ASF::File& file) {
    switch (file.audioProperties()->codec()) {
        case TagLib::ASF::Properties::Unknown:
            return stream_code::unknown;
        case TagLib::ASF::Properties::WMA9Lossless:
            return stream_code::wma_lossless;
        default:
            return stream_code::wma;
    }
}
std::uint32_t stream_code_of(const TagLib::RIFF::WAV::File& file) {
    return std::uint32_t(file.audioProperties()->format());
}
std::uint32_t stream_code_of(const TagLib::RIFF::AIFF::File& file) {
    const auto type = file.audioProperties()->compressionType();
    if (type.size() != 4) return stream_code::unknown;
    return stream_code::fourcc(type[0], type[1], type[2], type[3]);
}
std::uint32_t stream_code_of(const TagLib::WavPack::File& file) {
    return file.audioProperties()->isLossless() ? stream_code::wavpack_lossless
                                                : stream_code::wavpack_lossy;
}

template <class File>
std::unique_ptr<TagLib::File> open_as(IOStream* stream) {
    if constexpr (std::is_constructible_v<File, IOStream*, TagLib::ID3v2::FrameFactory*, bool,
                                          read_style>) {
        return std::make_unique<File>(stream, TagLib::ID3v2::FrameFactory::instance(), true, style);
    } else {
        return std::make_unique<File>(stream, true, style);
    }
}

template <class File>
std::uint32_t code_as(TagLib::File& file) {
    return stream_code_of(static_cast<const File&>(file));
}

template <class File>
int bits_as(TagLib::File& file) {
    const auto* properties = static_cast<File&>(file).audioProperties();
    if constexpr (requires { properties->bitsPerSample(); }) {
        return properties->bitsPerSample();
    } else {
        return 0;
    }
}

template <class ConcreteTag>
void add_tag(std::vector<tag_view>& tags, ConcreteTag* tag) {
    if (tag != nullptr) tags.push_back({tag, tag->properties()});
}

// The reader's tags in the order in which their values count: the format's own tag first, then
// the ones that other programs add to it.
template <class File>
std::vector<tag_view> tags_as(TagLib::File& base) {
    auto& file = static_cast<File&>(base);
    std::vector<tag_view> tags;
    constexpr bool has_id3v2 = requires { file.ID3v2Tag(); };
    constexpr bool has_ape = requires { file.APETag(); };
    if constexpr (has_id3v2 || has_ape) {
        if constexpr (requires { file.xiphComment(); }) add_tag(tags, file.xiphComment());
        if constexpr (has_id3v2) add_tag(tags, file.ID3v2Tag());
        if constexpr (has_ape) add_tag(tags, file.APETag());
        if constexpr (requires { file.InfoTag(); }) add_tag(tags, file.InfoTag());
        if constexpr (requires { file.ID3v1Tag(); }) add_tag(tags, file.ID3v1Tag());
    } else {
        // A format with a single tag declares tag() with that tag's own type.
        add_tag(tags, file.tag());
    }
    return tags;
}

template <class File>
constexpr bool (*probe_as())(IOStream*) {
    if constexpr (requires(IOStream * stream) { File::isSupported(stream); }) {
        return &File::isSupported;
    } else {
        return nullptr;
    }
}

struct reader_row {
    container kind;
    bool (*recognises)(IOStream*);  // null: a format known by its extension only
    std::unique_ptr<TagLib::File> (*open)(IOStream*);
    std::uint32_t (*code)(TagLib::File&);
    int (*bits)(TagLib::File&);
    std::vector<tag_view> (*tags)(TagLib::File&);
};

template <container kind, class File>
constexpr reader_row reader() {
    return {kind, probe_as<File>(), open_as<File>, code_as<File>, bits_as<File>, tags_as<File>};
}

// In the order in which they are asked to recognise a file.
constexpr std::array readers = {
    reader<container::flac, TagLib::FLAC::File>(),
    reader<container::ogg_flac, TagLib::Ogg::FLAC::File>(),
    reader<container::vorbis, TagLib::Ogg::Vorbis::File>(),
    reader<container::opus, TagLib::Ogg::Opus::File>(),
    reader<container::speex, TagLib::Ogg::Speex::File>(),
    reader<container::mp4, TagLib::MP4::File>(),
    reader<container::asf, TagLib::ASF::File>(),
    reader<container::wav, TagLib::RIFF::WAV::File>(),
    reader<container::aiff, TagLib::RIFF::AIFF::File>(),
    reader<container::wavpack, TagLib::WavPack::File>(),
    reader<container::monkeys_audio, TagLib::APE::File>(),
    reader<container::musepack, TagLib::MPC::File>(),
    reader<container::true_audio, TagLib::TrueAudio::File>(),
    reader<container::s3m, TagLib::S3M::File>(),
    reader<container::it, TagLib::IT::File>(),
    reader<container::xm, TagLib::XM::File>(),
    reader<container::mpeg, TagLib::MPEG::File>(),
};

static_assert(covers_every_format(readers));

bool kind_has_extension(container kind, std::string_view extension) {
    for (const auto& format : format_table) {
        if (format.kind == kind && has_extension(format, extension)) return true;
    }
    return false;
}

opened_audio try_reader(const reader_row& row, IOStream& stream) {
    stream.seek(0);
    auto file = row.open(&stream);
    // A reader that finds no audio stream in the file has not really recognised it: the MPEG
    // reader accepts any file in which it finds no frame at all. Nor does a stream whose rate or
    // channels lie outside what its format can hold: it is damaged, or no stream at all.
    const auto* properties = file->audioProperties();
    if (!file->isValid() || properties == nullptr) return {};
    if (!within_limits(row.kind, *properties)) return {};
    const auto code = row.code(*file);
    const auto bits = row.bits(*file);
    auto tags = row.tags(*file);
    return {row.kind, std::move(file), code, bits, std::move(tags)};
}

}  // namespace

opened_audio open_audio(IOStream& stream, std::string_view extension) {
    // A reader with a probe reads only what its probe recognises: the readers themselves take far
    // less convincing (the Musepack reader takes any bytes for a stream of its oldest versions;
    // the MPEG reader searches a whole file for a frame), and their extension proves nothing.
    for (const auto& row : readers) {
        stream.seek(0);
        if (row.recognises == nullptr || !row.recognises(&stream)) continue;
        if (auto opened = try_reader(row, stream); opened.file) return opened;
    }
    // The formats without a probe, whose readers check the file's mark themselves, by extension.
    for (const auto& row : readers) {
        if (row.recognises != nullptr || !kind_has_extension(row.kind, extension)) continue;
        if (auto opened = try_reader(row, stream); opened.file) return opened;
    }
    return {};
}

}  // namespace tallyscope::audio
