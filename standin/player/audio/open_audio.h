#pragma once
// Opening a file with the TagLib reader that fits it. The content decides: every reader that can
// recognise its format by the first bytes is asked in turn (MPEG audio last, because its frame
// headers are easily imitated by other data), and only a file that its probe recognises is read
// with it; only when none accepts the file are the readers of its extension tried, for the
// formats without a probe (tracker modules, whose readers check their marks themselves). A stream
// whose rate or channels lie outside its format's limits (formats.h) is not accepted.

#include <tag.h>
#include <tfile.h>
#include <tiostream.h>
#include <tpropertymap.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formats.h"

namespace tallyscope::audio {

// One tag of a file with its values under TagLib's common key names. The values are taken where
// the tag's own type is known, because Tag::properties() is not virtual.
struct tag_view {
    TagLib::Tag* tag;
    TagLib::PropertyMap properties;
};

struct opened_audio {
    container kind{};
    // Null when no reader accepts the file; otherwise valid and with audio properties.
    std::unique_ptr<TagLib::File> file;
    std::uint32_t code = 0;   // stream_code of the stream inside (codec_table.h)
    int bits_per_sample = 0;  // 0 where the format records none
    // The file's tags, the one whose values count first at the front.
    std::vector<tag_view> tags;
};

// `stream` must outlive the result; `extension` is lower case, without the dot.
opened_audio open_audio(TagLib::IOStream& stream, std::string_view extension);

}  // namespace tallyscope::audio
