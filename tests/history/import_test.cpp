// `standin history --import FILE`: hand-written files of each kind that another program writes,
// good ones read into the plays they hold (once, however often they are imported) and malformed
// ones refused whole, naming the line and what is wrong with it; and a round trip of listens out
// of one history and into another that keeps every counted play.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history_rows.h"
#include "profile_lock.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using durability::run_standin;

const fs::path imports = fs::path(TALLYSCOPE_HISTORY_SOURCE) / "imports";
constexpr const char* plays_heading =
    "started,seconds_played,time_played,counted,passed_over,artist,track,title,album,codec,"
    "source\n";

// `text` with the line ends of CSV, CR LF.
std::string with_crlf(const std::string& text) {
    std::string lines;
    for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

// The plays of the profile, every one, as CSV in UTC.
std::string plays_of(const fs::path& folder, const fs::path& profile) {
    const auto shown = run_standin({"--profile", profile.string(), "history", "--plays", "--limit",
                                    "0", "--utc", "--format", "csv"},
                                   folder, "plays");
    EXPECT_EQ(shown.status, 0) << shown.errors;
    return shown.output;
}

std::string plays_csv(const std::string& rows) { return with_crlf(plays_heading + rows); }

// `standin --profile PROFILE history --import FILE` in `folder`.
durability::run_result import_into(const fs::path& folder, const fs::path& profile,
                                   const std::string& file,
                                   const std::vector<std::string>& environment = {}) {
    return run_standin({"--profile", profile.string(), "history", "--import", file}, folder,
                       "import", environment);
}

struct good_file {
    std::string name;
    std::string file;  // in imports/
    std::string zone;  // TZ while it is imported
    // What the import says after the file's name, the first time and the second.
    std::string first, again;
    std::string plays;  // after plays_heading
    // Its tracks, one a line: artist, album and album artist ("" for none), tab-separated.
    std::string tracks;
};

void PrintTo(const good_file& row, std::ostream* out) { *out << row.name; }

const good_file good_files[] = {
    // A blank line, a line ending in CR LF, an album of null, a length in seconds, and a listen
    // of the same track (the same texts but for case and spaces) in the same second, which is
    // one play.
    {"listenbrainz_lines", "lines.jsonl", "UTC",
     " (ListenBrainz listens): 3 plays added, 1 already in the history\n",
     " (ListenBrainz listens): 0 plays added, 4 already in the history\n",
     "2026-03-29T00:58:00Z,0,0:00:00,1,0,방탄소년단,,봄날,,,listenbrainz\n"
     "2026-03-28T23:30:00Z,62,0:01:02,1,0,Zoë Ågren,,Party 🎉,,,listenbrainz\n"
     "2026-03-28T22:30:00Z,60,0:01:00,1,0,久石 譲,,風の歌,夏の記憶,,listenbrainz\n",
     "久石 譲\t夏の記憶\t\nZoë Ågren\t\t\n방탄소년단\t\t\n"},
    // The service's own export: one array, listens over several lines, fields it adds, the
    // recording from its mapping, escapes, brackets and commas within texts.
    {"listenbrainz_array", "export.json", "UTC",
     " (ListenBrainz listens): 2 plays added, 0 already in the history\n",
     " (ListenBrainz listens): 0 plays added, 2 already in the history\n",
     "2026-03-29T21:00:00Z,245,0:04:05,1,0,Amélie Dufour,,Café Noir,Nuits,,listenbrainz\n"
     // The texts as they were written, combining marks and all.
     "2026-03-28T23:30:00Z,0,0:00:00,1,0,Zoe\u0308 A\u030agren,,\"Party [live, "
     "\"\"encore\"\"]\",Été,,listenbrainz\n",
     "Amélie Dufour\tNuits\tVarious Artists\nZoe\u0308 A\u030agren\tÉté\t\n"},
    // Version 1.1 in UTC with CR LF line ends: a skipped play (no time counted), an empty album
    // and track number, a MusicBrainz id.
    {"scrobbler_log_utc", "rockbox.scrobbler.log", "Asia/Tokyo",
     " (an Audioscrobbler log): 3 plays added, 0 already in the history\n",
     " (an Audioscrobbler log): 0 plays added, 3 already in the history\n",
     "2026-11-29T23:50:00Z,180,0:03:00,1,0,Studio,,Hi-Res,,,scrobbler-log\n"
     "2026-11-28T22:58:20Z,0,0:00:00,0,0,The Hollow Reeds,,\"River, Wide\",First Light,,"
     "scrobbler-log\n"
     "2026-11-28T22:55:00Z,200,0:03:20,1,0,The Hollow Reeds,,Intro,First Light,,scrobbler-log\n",
     "The Hollow Reeds\tFirst Light\t\nThe Hollow Reeds\tFirst Light\t\nStudio\t\t\n"},
    // Version 1.0 in the player's clock, read as local time: 01:30 before New York's clocks go
    // forward (-05:00) and 03:30 after (-04:00).
    {"scrobbler_log_local", "player.scrobbler.log", "America/New_York",
     " (an Audioscrobbler log): 2 plays added, 0 already in the history\n",
     " (an Audioscrobbler log): 0 plays added, 2 already in the history\n",
     "2026-03-08T07:30:00Z,245,0:04:05,1,0,Amélie Dufour,,Café Noir,Nuits,,scrobbler-log\n"
     "2026-03-08T06:30:00Z,245,0:04:05,1,0,Amélie Dufour,,Café Noir,Nuits,,scrobbler-log\n",
     "Amélie Dufour\tNuits\t\n"},
};

class good_import : public ::testing::TestWithParam<good_file> {};

TEST_P(good_import, adds_its_plays_once) {
    const good_file& row = GetParam();
    test_folder folder;
    const fs::path profile = folder / "profile";
    const std::string file = (imports / row.file).string();
    for (const auto& said : {row.first, row.again}) {
        const auto result = import_into(folder.path(), profile, file, {"TZ=" + row.zone});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.output, file + said);
    }
    EXPECT_EQ(plays_of(folder.path(), profile), plays_csv(row.plays));
    std::string error, tracks;
    for (auto& track : durability::query_history(
             profile / "history.sqlite",
             "SELECT artist, album, album_artist FROM tracks ORDER BY id", error))
        tracks += track["artist"] + '\t' + track["album"] + '\t' + track["album_artist"] + '\n';
    EXPECT_EQ(error, "");
    EXPECT_EQ(tracks, row.tracks);
}

INSTANTIATE_TEST_SUITE_P(files, good_import, ::testing::ValuesIn(good_files),
                         [](const auto& row) { return row.param.name; });

struct malformed_file {
    std::string name;
    std::string text;
    // What follows "standin: cannot import FILE: ".
    std::string reason;
    std::vector<std::string> environment = {};
};

void PrintTo(const malformed_file& row, std::ostream* out) { *out << row.name; }

// A listen that reads well, for the lines before a malformed one.
const std::string good_listen =
    R"({"listened_at":1774737000,"track_metadata":{"artist_name":"A","track_name":"T"}})";
const std::string log_head = "#AUDIOSCROBBLER/1.1\n#TZ/UTC\n#CLIENT/Player 1\n";
const std::string good_play = "A\tB\tT\t1\t200\tL\t1774737000\t\n";

const malformed_file malformed_files[] = {
    {"neither_kind", "artist,title,time\nA,T,1774737000\n",
     "it is neither ListenBrainz listens (JSON) nor an Audioscrobbler log (a first line of "
     "#AUDIOSCROBBLER/1.1)"},
    {"listen_not_json", good_listen + "\n{\"listened_at\": 1774737000,\n",
     "line 2: it is not JSON: syntax error while parsing object key - unexpected end of input; "
     "expected string literal"},
    {"listen_without_time", good_listen + "\n\n{\"track_metadata\":{}}\n",
     "line 3: it has no listened_at"},
    {"listen_time_as_text",
     R"({"listened_at":"2026-03-28","track_metadata":{"artist_name":"A","track_name":"T"}})",
     "line 1: its listened_at is not a whole number of seconds"},
    {"listen_time_beyond_9999",
     R"({"listened_at":253402300800,"track_metadata":{"artist_name":"A","track_name":"T"}})",
     "line 1: its time 253402300800 is not between 1601 and 9999"},
    {"listen_without_metadata", R"({"listened_at":1774737000})",
     "line 1: it has no track_metadata"},
    {"listen_without_artist",
     R"({"listened_at":1774737000,"track_metadata":{"artist_name":"  ","track_name":"T"}})",
     "line 1: it has no artist"},
    {"listen_artist_a_number",
     R"({"listened_at":1774737000,"track_metadata":{"artist_name":7,"track_name":"T"}})",
     "line 1: its artist_name is not a text but number"},
    {"listen_without_title", R"({"listened_at":1774737000,"track_metadata":{"artist_name":"A"}})",
     "line 1: it has no track_name"},
    {"listen_length_below_zero",
     R"({"listened_at":1,"track_metadata":{"artist_name":"A","track_name":"T",)"
     R"("additional_info":{"duration_ms":-5}}})",
     "line 1: its duration_ms is not a length of zero or more"},
    {"listen_recording_not_an_id",
     R"({"listened_at":1,"track_metadata":{"artist_name":"A","track_name":"T",)"
     R"("additional_info":{"recording_mbid":"not-an-id"}}})",
     "line 1: its recording_mbid \"not-an-id\" is not a MusicBrainz id"},
    {"listen_an_array", good_listen + "\n[" + good_listen + "]\n",
     "line 2: a listen is a JSON object, not array"},
    {"array_element_not_a_listen", "[\n  " + good_listen + ",\n  \"a text\"\n]\n",
     "line 3: a listen is a JSON object, not string"},
    {"array_element_broken", "[\n  " + good_listen + ",\n  {\"listened_at\":\n   1,,}\n]\n",
     "line 4: it is not JSON: syntax error while parsing object key - unexpected ','; expected "
     "string literal"},
    {"array_missing_an_element", "[" + good_listen + ",\n,\n" + good_listen + "]",
     "line 2: a listen is missing between commas"},
    {"array_without_end", "[\n" + good_listen + ",\n" + good_listen + "\n",
     "line 4: the array of listens has no end (])"},
    {"array_then_more", "[" + good_listen + "]\n[]\n",
     "line 2: there is more after the array of listens"},
    {"log_of_another_version", "#AUDIOSCROBBLER/2.0\n" + good_play,
     "line 1: it is an Audioscrobbler log of version \"2.0\", and this standin reads 1.0 and 1.1"},
    {"log_in_another_zone", "#AUDIOSCROBBLER/1.1\n#TZ/CET\n" + good_play,
     "line 2: its time zone \"CET\" is neither UTC nor UNKNOWN"},
    {"log_header_unknown", "#AUDIOSCROBBLER/1.1\n#DEVICE/x\n" + good_play,
     "line 2: it is a header line of no known kind (#TZ/ or #CLIENT/)"},
    {"log_header_after_plays", log_head + good_play + "#TZ/UNKNOWN\n",
     "line 5: a header line comes after the plays, not before them"},
    {"log_fields_missing", log_head + good_play + "A\tB\tT\t1\t200\tL\n",
     "line 5: 6 fields where a play has 7 or 8, parted by tabs"},
    {"log_rating_unknown", log_head + "A\tB\tT\t1\t200\tX\t1774737000\t\n",
     "line 4: its rating \"X\" is neither L (listened) nor S (skipped)"},
    {"log_duration_not_a_number", log_head + "A\tB\tT\t1\t3:20\tL\t1774737000\t\n",
     "line 4: its duration \"3:20\" is not a whole number"},
    {"log_time_not_a_number", log_head + "A\tB\tT\t1\t200\tL\t2026-03-28\t\n",
     "line 4: its time \"2026-03-28\" is not a whole number"},
    {"log_track_number_not_a_number", log_head + "A\tB\tT\tA1\t200\tL\t1774737000\t\n",
     "line 4: its track number \"A1\" is not a whole number"},
    {"log_without_title", log_head + good_play + "A\tB\t\t1\t200\tL\t1774737000\t\n",
     "line 5: it has no title"},
    {"log_not_utf8", log_head + "A\tB\tCaf\xe9\t1\t200\tL\t1774737000\t\n",
     "line 4: its title is not UTF-8 text"},
    // Times of the player's clock are read in the local zone, which TZ must name so that the
    // system knows it.
    {"log_in_an_unknown_zone",
     "#AUDIOSCROBBLER/1.1\n#TZ/UNKNOWN\n" + good_play,
     "line 3: its time is of the player's clock (#TZ/UNKNOWN), which is read as local time, and "
     "TZ names the zone \"Mars/Olympus\", which the system does not know: set TZ to one it knows",
     {"TZ=Mars/Olympus"}},
    {"log_id_not_an_id", log_head + "A\tB\tT\t1\t200\tL\t1774737000\t1234\n",
     "line 4: its MusicBrainz id \"1234\" is not one"},
};

class malformed_import : public ::testing::TestWithParam<malformed_file> {};

TEST_P(malformed_import, refuses_the_whole_file) {
    const malformed_file& row = GetParam();
    test_folder folder;
    const fs::path profile = folder / "profile";
    const fs::path file = folder.write("listens", row.text);
    const auto result = import_into(folder.path(), profile, file.string(), row.environment);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "standin: cannot import " + file.string() + ": " + row.reason +
                                 "; nothing of it was imported\n");
    // The good lines before the malformed one are not kept either.
    EXPECT_EQ(plays_of(folder.path(), profile), plays_csv(""));
}

INSTANTIATE_TEST_SUITE_P(files, malformed_import, ::testing::ValuesIn(malformed_files),
                         [](const auto& row) { return row.param.name; });

// Standard input is read as a file is.
TEST(import_of_standard_input, reads_it_as_a_file) {
    test_folder folder;
    const fs::path profile = folder / "profile";
    const auto result = run_standin({"--profile", profile.string(), "history", "--import", "-"},
                                    folder.path(), "import", {}, imports / "rockbox.scrobbler.log");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output,
              "standard input (an Audioscrobbler log): 3 plays added, 0 already in the history\n");
}

// An import writes the history, so it waits for no other standin: while one holds the profile,
// nothing is imported and no history is made.
TEST(import_into_a_held_profile, imports_nothing) {
    test_folder folder;
    const fs::path profile = folder / "profile";
    const standin::profile_lock held(profile);
    const auto result = import_into(folder.path(), profile, (imports / "lines.jsonl").string());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "standin: the profile " + profile.string() +
                                 " is in use by another standin (process " +
                                 std::to_string(::getpid()) + "); nothing was done\n");
    EXPECT_FALSE(fs::exists(profile / "history.sqlite"));
}

// The counted plays of a history, exported as listens and imported into a new profile, list as
// they did; imported again, into either, they are all there already.
TEST(round_trip, keeps_every_counted_play) {
    test_folder folder;
    const fs::path played = folder / "played", imported = folder / "imported";
    const auto session =
        run_standin({"--profile", played.string(), "run",
                     (fs::path(TALLYSCOPE_HISTORY_SOURCE) / "round_trip.script").string()},
                    folder.path(), "session");
    ASSERT_EQ(session.status, 0) << session.errors;
    const std::string listens = (folder / "listens.jsonl").string();
    const auto exported = run_standin(
        {"--profile", played.string(), "history", "--export", listens}, folder.path(), "export");
    ASSERT_EQ(exported.status, 0) << exported.errors;
    for (const auto& [profile, added, there] :
         {std::tuple{imported, 4, 0}, std::tuple{imported, 0, 4}, std::tuple{played, 0, 4}}) {
        const auto result = import_into(folder.path(), profile, listens);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, listens + " (ListenBrainz listens): " + std::to_string(added) +
                                     " plays added, " + std::to_string(there) +
                                     " already in the history\n");
    }
    auto plays = [&](const fs::path& profile) {
        const auto shown =
            run_standin({"--profile", profile.string(), "history", "--plays", "--limit", "0"},
                        folder.path(), "plays");
        EXPECT_EQ(shown.status, 0) << shown.errors;
        return shown.output;
    };
    // The played history's list without its skipped plays, which are no listens.
    std::string counted;
    const std::string all = plays(played);
    for (std::size_t at = 0; at < all.size();) {
        const auto end = all.find('\n', at) + 1;
        const std::string line = all.substr(at, end - at);
        if (line.find("  skipped  ") == std::string::npos) counted += line;
        at = end;
    }
    EXPECT_NE(counted, all);
    EXPECT_EQ(plays(imported), counted);
}

}  // namespace
}  // namespace tallyscope::testing
