// The follower's readings of names: which bus names are the players `--player` asks for, which
// urls are local files, with their escapes decoded, and how its messages name a track.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.h"
#include "mpris_bus.h"
#include "published_fields.h"
#include "track_name.h"

namespace tallyscope::testing {
namespace {

using standin::local_file_of;
using standin::player_wanted;
using standin::published_track;
using standin::track_name;

// One bus name held against one `--player` text; an empty `wanted` asks for any player.
struct wanted_case {
    std::string name;
    std::string bus_name;
    std::string wanted;
    bool taken;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the row's
// type. Failures then show the row's name instead of its raw bytes.
void PrintTo(const wanted_case& row, std::ostream* os) { *os << row.name; }

// The text asked for must match whole parts of the name between dots: "vlc" takes
// "vlc.instance4711" but not "vlcx". An empty text still refuses a name without the MPRIS prefix,
// and the prefix with nothing after it.
const wanted_case wanted_cases[] = {
    {"any_player", "org.mpris.MediaPlayer2.mpv", "", true},
    {"the_end_of_its_name", "org.mpris.MediaPlayer2.mpv", "mpv", true},
    {"an_instance_by_its_player", "org.mpris.MediaPlayer2.vlc.instance4711", "vlc", true},
    {"an_instance_by_its_end", "org.mpris.MediaPlayer2.vlc.instance4711", "instance4711", true},
    {"another_player", "org.mpris.MediaPlayer2.vlc", "mpv", false},
    {"a_longer_name_that_begins_alike", "org.mpris.MediaPlayer2.vlcx", "vlc", false},
    {"no_player", "org.freedesktop.Notifications", "", false},
    {"the_prefix_alone", "org.mpris.MediaPlayer2.", "", false},
    {"a_unique_name", ":1.42", "", false},
};

class player_wanted_test : public ::testing::TestWithParam<wanted_case> {};

TEST_P(player_wanted_test, takes_the_players_asked_for) {
    EXPECT_EQ(player_wanted(GetParam().bus_name, GetParam().wanted), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(cases, player_wanted_test, ::testing::ValuesIn(wanted_cases), case_name{});

// `file` is the decoded path, or nullopt where the url names no file of this machine.
struct url_case {
    std::string name;
    std::string url;
    std::optional<std::string> file;
};
void PrintTo(const url_case& row, std::ostream* os) { *os << row.name; }

// Only an empty host or localhost counts as local. Escapes decode to bytes, so %C3%A9 becomes the
// two UTF-8 bytes of é, while a "%" without two hex digits after it stays as written. A %00
// refuses the whole url, since a zero byte would end the path early in any call that takes a C
// string.
const url_case url_cases[] = {
    {"a_plain_path", "file:///music/one.flac", "/music/one.flac"},
    {"escapes_decoded", "file:///music/Two%20Words%C3%A9.mp3", "/music/Two Wordsé.mp3"},
    {"localhost", "file://localhost/music/one.flac", "/music/one.flac"},
    {"another_hosts_file", "file://server/music/one.flac", std::nullopt},
    {"a_stream", "http://radio.example/stream", std::nullopt},
    {"an_escape_cut_short", "file:///music/100%", "/music/100%"},
    {"an_escape_that_is_none", "file:///music/%zz.ogg", "/music/%zz.ogg"},
    {"a_zero_byte", "file:///music/a%00b.flac", std::nullopt},
    {"no_url", "", std::nullopt},
};

class local_file_test : public ::testing::TestWithParam<url_case> {};

TEST_P(local_file_test, is_the_file_of_a_local_url) {
    const auto file = local_file_of(GetParam().url);
    // Both sides are made optional strings, so that a refused url compares as nullopt and a path
    // as its text.
    EXPECT_EQ(file ? std::optional<std::string>(file->string()) : std::nullopt, GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(cases, local_file_test, ::testing::ValuesIn(url_cases), case_name{});

// `shown` is the exact text that messages use for the track.
struct track_name_case {
    std::string name;
    published_track track;
    std::string shown;
};
void PrintTo(const track_name_case& row, std::ostream* os) { *os << row.name; }

// Builds a row's track from the four fields that these cases vary; the others keep their defaults.
// A title or artist of nullopt was not given at all, while "" was given empty, and the rows expect
// the same name for both.
published_track published(std::string id, std::string url, std::optional<std::string> title,
                          std::optional<std::string> artist) {
    published_track track;
    track.id = std::move(id);
    track.url = std::move(url);
    track.title = std::move(title);
    track.artist = std::move(artist);
    return track;
}

// The rows fix the order of fallback: the title, with "artist - " before it when the artist is not
// empty, then the url, then the id. An artist without a title is not used: "Band" with
// Two%20Words.flac shows only the path. A local url is shown as its decoded path, another url as
// it stands.
const track_name_case track_name_cases[] = {
    {"artist_and_title", published("/t/1", "file:///m/a.flac", "Song", "Band"), "Band - Song"},
    {"title_alone", published("/t/1", "file:///m/a.flac", "Song", std::nullopt), "Song"},
    {"an_empty_artist", published("/t/1", "", "Song", ""), "Song"},
    {"no_title_a_local_file", published("/t/1", "file:///m/Two%20Words.flac", std::nullopt, "Band"),
     "/m/Two Words.flac"},
    {"an_empty_title_a_stream", published("/t/1", "http://radio.example/live", "", std::nullopt),
     "http://radio.example/live"},
    {"only_an_id", published("/t/7", "", std::nullopt, std::nullopt), "/t/7"},
};

class track_name_test : public ::testing::TestWithParam<track_name_case> {};

TEST_P(track_name_test, names_the_artist_and_title_where_the_player_gives_them) {
    EXPECT_EQ(track_name(GetParam().track), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(cases, track_name_test, ::testing::ValuesIn(track_name_cases),
                         case_name{});

}  // namespace
}  // namespace tallyscope::testing
