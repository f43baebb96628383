#include "tag_fields.h"

#include <asftag.h>
#include <id3v2tag.h>
#include <mp4tag.h>
#include <popularimeterframe.h>
#include <tpropertymap.h>
#include <unknownframe.h>

#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "rating_scale.h"

namespace tallyscope::audio {
namespace {

struct tag_key {
    std::string_view field;
    const char* key;  // TagLib's common key name
};

constexpr std::array tag_keys = {
    tag_key{"artist", "ARTIST"},
    tag_key{"title", "TITLE"},
    tag_key{"album", "ALBUM"},
    tag_key{"album artist", "ALBUMARTIST"},
    tag_key{"tracknumber", "TRACKNUMBER"},
    tag_key{"genre", "GENRE"},
    tag_key{"date", "DATE"},
    tag_key{"rating", "RATING"},
    tag_key{"play_count", "PLAY_COUNT"},
    // The MusicBrainz recording: Vorbis comments and APE by this name, ID3v2 in a UFID frame of
    // MusicBrainz, MP4 and ASF by the names of their own that TagLib maps to it.
    tag_key{"musicbrainz_trackid", "MUSICBRAINZ_TRACKID"},
    // Where an ID3v2 tag has the recording in a TXXX frame instead, which TagLib names by the
    // frame's description.
    tag_key{"musicbrainz_trackid", "MUSICBRAINZ TRACK ID"},
};

// The keys as TagLib's strings, made once rather than at every look-up of every file.
const std::array<TagLib::String, tag_keys.size()>& taglib_keys() {
    static const auto keys = [] {
        std::array<TagLib::String, tag_keys.size()> made;
        for (std::size_t i = 0; i < tag_keys.size(); ++i) made[i] = tag_keys[i].key;
        return made;
    }();
    return keys;
}

std::string utf8(const TagLib::String& text) { return text.to8Bit(true); }

// A tag with its common keys, and the tag as the kinds whose own names hold more.
struct read_tag {
    // TagLib's map keeps its keys in capitals, as ours are written: they are looked up as they
    // are, without the copy in capitals that the map's own look-up makes of each.
    const TagLib::SimplePropertyMap* properties;
    const TagLib::MP4::Tag* mp4;
    const TagLib::ASF::Tag* asf;
};

// Values that TagLib leaves out of a tag's common keys: MP4 freeform atoms and ASF attributes
// by the key's own name.
TagLib::StringList custom_values(const read_tag& tag, const TagLib::String& key) {
    TagLib::StringList values;
    if (const auto* mp4 = tag.mp4) {
        const TagLib::String atom = "----:com.apple.iTunes:" + key;
        if (mp4->contains(atom)) values = mp4->item(atom).toStringList();
    } else if (const auto* asf = tag.asf) {
        for (const auto& attribute : asf->attribute(key)) {
            if (attribute.type() == TagLib::ASF::Attribute::UnicodeType) {
                values.append(attribute.toString());
            } else if (attribute.type() == TagLib::ASF::Attribute::DWordType) {
                values.append(TagLib::String::number(int(attribute.toUInt())));
            }
        }
    }
    return values;
}

std::optional<std::string> value_of(const std::vector<read_tag>& tags, const TagLib::String& key) {
    for (const auto& tag : tags) {
        const auto found = tag.properties->find(key);
        auto values = found != tag.properties->end() ? found->second : TagLib::StringList();
        if (values.isEmpty()) values = custom_values(tag, key);
        if (!values.isEmpty()) return utf8(values.toString(", "));
    }
    return std::nullopt;
}

const TagLib::ID3v2::Tag* id3v2_of(const std::vector<tag_view>& tags) {
    for (const auto& view : tags) {
        if (const auto* id3v2 = dynamic_cast<const TagLib::ID3v2::Tag*>(view.tag)) return id3v2;
    }
    return nullptr;
}

// A PCNT frame holds a big-endian counter of four bytes or more.
std::optional<std::string> play_counter(const TagLib::ID3v2::Tag& tag) {
    for (const auto* frame : tag.frameList("PCNT")) {
        const auto* counter = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
        if (counter == nullptr || counter->data().size() < 4) continue;
        std::uint64_t count = 0;
        for (const char byte : counter->data()) count = count << 8 | std::uint8_t(byte);
        return std::to_string(count);
    }
    return std::nullopt;
}

void add_id3v2_fallbacks(const TagLib::ID3v2::Tag& tag,
                         std::map<std::string, std::string>& fields) {
    std::optional<std::string> rating;
    std::optional<std::string> count = play_counter(tag);
    for (const auto* frame : tag.frameList("POPM")) {
        const auto* popm = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(frame);
        if (popm == nullptr) continue;
        const int stars = popm_stars(std::uint8_t(popm->rating()));
        if (!rating && stars > 0) rating = std::to_string(stars);
        if (!count && popm->counter() > 0) count = std::to_string(popm->counter());
    }
    if (rating) fields.try_emplace("rating", *rating);
    if (count) fields.try_emplace("play_count", *count);
}

}  // namespace

void add_tag_fields(const std::vector<tag_view>& tags, std::map<std::string, std::string>& fields) {
    const auto& keys = taglib_keys();
    std::vector<read_tag> read;
    read.reserve(tags.size());
    for (const auto& view : tags)
        read.push_back({&view.properties, dynamic_cast<const TagLib::MP4::Tag*>(view.tag),
                        dynamic_cast<const TagLib::ASF::Tag*>(view.tag)});
    // A field given by several keys takes the first that the tags hold.
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < tag_keys.size(); ++i) {
        if (given.contains(tag_keys[i].field)) continue;
        if (auto value = value_of(read, keys[i])) {
            fields.insert_or_assign(std::string(tag_keys[i].field), std::move(*value));
            given.insert(tag_keys[i].field);
        }
    }
    if (const auto* id3v2 = id3v2_of(tags)) add_id3v2_fallbacks(*id3v2, fields);
}

}  // namespace tallyscope::audio
