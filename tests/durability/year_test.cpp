// One virtual year of a host session with 10,000 tracks: the store at its end holds, for every
// counter, what this test works out by itself from the tracks it made up and the rules of
// counting, sampling and classification. Every counter that the year moves starts close below
// 4294967295, so that each of them wraps around, and the tracks' figures are large enough that
// the sums wrap many times over on their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

constexpr std::uint32_t year_seconds = 31'536'000;
constexpr int track_count = 10'000;

struct counter_row {
    std::string_view name;
    std::string_view guid;
};

// Every counter that the year moves, by its name without cfg_.
constexpr counter_row moved_counters[] = {
    {"new_track", "{DEF63D6B-02A6-46BC-88CF-BF06517452FF}"},
    {"tracks_started", "{AB7B1B72-EFDB-4A7C-9871-FE41EDAA1529}"},
    {"stop", "{BDF4C91B-2D4B-4F39-9480-19A72386A0FC}"},
    {"starting", "{11038418-CC23-45F3-A4BE-E8939983E24F}"},
    {"starting_default", "{0961ADA1-EBCD-45FA-958F-693349DED30C}"},
    {"starting_play", "{7EA8A05A-4C46-40FE-A947-264E7BC7BD77}"},
    {"stop_eof", "{C823984A-589D-4C9D-A787-F9C2261EE089}"},
    {"playback_seconds", "{E092509E-B9DC-4CA0-982D-38449217FF55}"},
    {"track_playback_seconds", "{CF85C0F0-CDD5-42F3-964B-C6D3BFFB5C98}"},
    {"total_seconds", "{CF7C1EF8-5EF7-4BC8-9381-E6351FD3B854}"},
    {"item_played", "{3323B184-8D64-46F1-BCDC-04EFE204C760}"},
    {"sum_rating", "{A0D143BA-71CD-41A5-BDEC-A5BD56ABA160}"},
    {"sum_play_count", "{05178852-A4E3-4CB3-8F5F-34E43828CB1F}"},
    {"sum_bitrate", "{360E80A4-191E-492D-808E-E4474CED4CEA}"},
    {"sum_filesize_mib", "{34F19FA1-465B-4CCF-BB6B-0D28770F8D06}"},
    {"sum_length_seconds", "{A5AEAC25-432A-40DB-A867-0EDF2DD8F837}"},
    {"sum_date", "{2EAB23EE-86B7-4D91-9EAD-7D65F9D1E397}"},
    {"sum_compression", "{311BD07E-32A7-4483-AE03-EB39FF2FCB84}"},
    {"lossless", "{56BA431F-A7ED-4C9F-BF6A-A00E008C513E}"},
    {"lossy", "{7030D59C-29EF-4F83-842D-073E995DC5CC}"},
    {"channels_mono", "{D9E45778-DCDB-46C4-9AF6-905FF7834092}"},
    {"channels_stereo", "{D6CDED74-0BDE-42EE-A47A-10EDFE405CA1}"},
    {"channels_other", "{DBF6FB33-DC61-4F38-A384-759957672F2C}"},
    {"rate_11025", "{0826E269-20ED-4ECA-9B61-706FB353ABDB}"},
    {"rate_22050", "{7D009ADE-937D-4714-A745-AE915FD75B91}"},
    {"rate_44100", "{018672EE-512C-420F-8AC3-D9EB8DC4B5A1}"},
    {"rate_48000", "{98C275DA-2EB5-4DC7-9B48-2D88BD591959}"},
    {"rate_88200", "{DFE5F4A6-DF1E-4EB7-BC00-691E5F9AF15A}"},
    {"rate_96000", "{AE205212-521A-4FC0-BA4B-BB25DCF0C325}"},
    {"rate_192000", "{F01A2EF3-6655-4C21-B945-8ED4F6ADDB02}"},
    {"rate_other", "{0F198D20-CECB-4CA7-BE74-94C2C8F7AE2A}"},
    {"bits_8", "{26D4A9B9-C9A9-40EB-ABD4-8AA8CEBF52CA}"},
    {"bits_12", "{30853FAC-B9FE-44E6-8F3C-A810A211004D}"},
    {"bits_16", "{B6FD9D85-A159-4994-925A-9B3CD8881CAB}"},
    {"bits_24", "{801DD8BF-B56E-4148-836B-C3FF7ECB1913}"},
    {"bits_32", "{6269CDD5-4380-4093-B5A3-88E2A2AA465C}"},
    {"bits_other", "{DB0FE2A6-4974-453C-9F65-5AA5E6542A90}"},
    {"codec_cdda", "{32BA6435-F7EF-4C35-B108-8B892232EA44}"},
    {"codec_shorten", "{D5FBFAF2-1E11-4F28-BFA2-5CF453259488}"},
    {"codec_mp3", "{4828B161-E3BB-461E-BEA8-FA336E33FCC5}"},
    {"codec_mp2", "{586B59E1-F61D-4003-A785-5448E58F49F1}"},
    {"codec_flac", "{99868FF5-1BAD-49C6-B633-51D81CF7BE6C}"},
    {"codec_pcm", "{C0B33B46-04B4-4910-9CFF-7CAE996CB16B}"},
    {"codec_monkeys_audio", "{1E012A06-E1F8-4097-A65E-0B367D480190}"},
    {"codec_tak", "{9C6D0C8E-73F4-41AF-96D2-E20983AB8728}"},
    {"codec_alac", "{7F008A0A-FBE5-456C-871E-1109CC17D81C}"},
    {"codec_musepack", "{3D486848-ABB6-47CE-A1DB-9EFB2A5D2C00}"},
    {"codec_optimfrog", "{16E57D5F-ABAE-4935-99E5-3850AA7C98E8}"},
    {"codec_dualstream", "{8E56D2D9-E38D-46DE-AE99-D88F0E69D15F}"},
    {"codec_vorbis", "{5415587F-1BE6-4D91-9826-E3D686E3392E}"},
    {"codec_speex", "{9FBCBEE7-B49D-4B5F-AE29-2A8F201271E4}"},
    {"codec_true_audio", "{CC1E0BE6-CDA7-4F24-A021-003FD7BE1FD8}"},
    {"codec_wavpack", "{F4A0F180-22D9-48C5-B111-F87B0F98234C}"},
    {"codec_wma", "{50B5F628-17B4-44F1-A51C-95821547C015}"},
    {"codec_aac", "{542AD079-7D64-42AF-8D77-24195E3020F3}"},
    {"codec_other", "{BA31E1A0-5737-4473-8738-83D97AFA863C}"},
    {"sessions", sessions_guid},
    {"event_sessions", event_sessions_guid},
};

struct text_bin {
    std::string_view text;
    std::string_view counter;
};

constexpr text_bin codec_bins[] = {
    {"CDDA", "codec_cdda"},
    {"Shorten", "codec_shorten"},
    {"FLAC", "codec_flac"},
    {"MP3", "codec_mp3"},
    {"MP2", "codec_mp2"},
    {"PCM", "codec_pcm"},
    {"Monkey's Audio", "codec_monkeys_audio"},
    {"TAK", "codec_tak"},
    {"ALAC", "codec_alac"},
    {"Musepack", "codec_musepack"},
    {"OptimFROG", "codec_optimfrog"},
    {"DualStream", "codec_dualstream"},
    {"Vorbis", "codec_vorbis"},
    {"Speex", "codec_speex"},
    {"True Audio", "codec_true_audio"},
    {"WavPack", "codec_wavpack"},
    {"AAC", "codec_aac"},
    {"WMA", "codec_wma"},
    // Texts that match no codec: another case, a trailing space, another codec, nothing.
    {"mp3", "codec_other"},
    {"Wavpack", "codec_other"},
    {"MP3 ", "codec_other"},
    {"Opus", "codec_other"},
    {"", "codec_other"},
};

struct number_bin {
    std::int64_t value;
    std::string_view counter;
};

constexpr number_bin rate_bins[] = {
    {11025, "rate_11025"},  {22050, "rate_22050"}, {44100, "rate_44100"},   {48000, "rate_48000"},
    {88200, "rate_88200"},  {96000, "rate_96000"}, {192000, "rate_192000"}, {32000, "rate_other"},
    {176400, "rate_other"}, {0, "rate_other"},     {-8000, "rate_other"},
};

// Only lossless tracks count by their bits per sample.
constexpr number_bin bits_bins[] = {
    {8, "bits_8"},   {12, "bits_12"},    {16, "bits_16"},   {24, "bits_24"},
    {32, "bits_32"}, {20, "bits_other"}, {0, "bits_other"},
};

constexpr number_bin channel_bins[] = {
    {0, "channels_stereo"}, {1, "channels_mono"},   {2, "channels_stereo"},
    {6, "channels_other"},  {-1, "channels_other"},
};

constexpr std::string_view encodings[] = {"lossless", "lossy", "Lossless", ""};

// A number text read as the host's numbers are: beyond the signed 32-bit range it is clamped.
std::int32_t read_as_number(std::int64_t written) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(written < low ? low : written > high ? high : written);
}

// The script of the year and what it must move each counter by, modulo 2^32.
struct year_plan {
    std::string script;
    std::map<std::string_view, std::uint32_t> moved;
};

class track_maker {
  public:
    explicit track_maker(year_plan& plan) : plan_(plan) {}

    // Defines track `index` in the script and counts what its start, its playing to the end and
    // its sampling add; returns its length.
    std::uint32_t make(int index) {
        line_ = "track t" + std::to_string(index);
        count(index == 0 ? "starting_play" : "starting_default");
        for (const char* name :
             {"starting", "new_track", "tracks_started", "item_played", "stop", "stop_eof"})
            count(name);

        const text_bin& codec = codec_bins[pick(std::size(codec_bins))];
        const bool codec_given = pick(16) != 0;
        if (codec_given) text_field("codec", codec.text);
        count(codec_given ? codec.counter : "codec_other");  // a missing field formats as ?
        const std::string_view encoding = encodings[pick(std::size(encodings))];
        const bool encoding_given = pick(16) != 0;
        if (encoding_given) text_field("encoding", encoding);
        const bool lossless = encoding_given && encoding == "lossless";
        if (lossless) count("lossless");
        if (encoding_given && encoding == "lossy") count("lossy");

        add("sum_rating", number_field("rating", pick(50) == 0 ? huge(true) : below(14) - 3));
        add("sum_play_count",
            number_field("play_count", pick(40) == 0 ? 9'999'999'999 : huge(pick(40) == 0)));
        const std::uint32_t bitrate = static_cast<std::uint32_t>(
            number_field("bitrate", pick(10) == 0 ? huge(pick(20) == 0) : below(3001)));
        add("sum_bitrate", bitrate);
        const std::int32_t bytes =
            number_field("filesize", pick(50) == 0 ? -below(100'000'000) : below(4'000'000'001));
        add("sum_filesize_mib", static_cast<std::uint32_t>(bytes / 1048576));
        const std::uint32_t length = 1 + static_cast<std::uint32_t>(pick(6000));
        line_ += " length_seconds=" + std::to_string(length);
        add("sum_length_seconds", length);
        add("playback_seconds", length);
        add("track_playback_seconds", length);
        add_year();

        const number_bin& rate = rate_bins[pick(std::size(rate_bins))];
        const std::int32_t sample_rate = number_field("samplerate", rate.value);
        count(sample_rate == rate.value ? rate.counter : "rate_other");
        const number_bin& bits = bits_bins[pick(std::size(bits_bins))];
        const std::int32_t bits_per_sample = number_field("__bitspersample", bits.value);
        if (lossless) count(bits_per_sample == bits.value ? bits.counter : "bits_other");
        const number_bin& channels = channel_bins[pick(std::size(channel_bins))];
        const std::int32_t channel_count = number_field("__channels", channels.value);
        count(channel_count == channels.value ? channels.counter : "channels_stereo");

        // The compression figure in unsigned 32-bit arithmetic, with the defaults for zeros.
        const std::uint32_t rate_used =
            sample_rate ? static_cast<std::uint32_t>(sample_rate) : 44100;
        const std::uint32_t bits_used =
            bits_per_sample ? static_cast<std::uint32_t>(bits_per_sample) : 16;
        const std::uint32_t channels_used =
            channel_count ? static_cast<std::uint32_t>(channel_count) : 2;
        const std::uint32_t quotient = bitrate * 100000u / rate_used;
        add("sum_compression", quotient * bits_used * channels_used / 1000);

        plan_.script += line_ + "\n";
        return length;
    }

  private:
    std::uint64_t pick(std::uint64_t count) { return random_() % count; }
    std::int64_t below(std::uint64_t count) { return static_cast<std::int64_t>(pick(count)); }
    // A 31-bit number, negative when asked.
    std::int64_t huge(bool negative) {
        const auto value = static_cast<std::int64_t>(random_() & 0x7FFFFFFF);
        return negative ? -value : value;
    }
    void count(std::string_view counter) { add(counter, 1); }
    void add(std::string_view counter, std::uint32_t amount) { plan_.moved[counter] += amount; }
    void add(std::string_view counter, std::int32_t amount) {
        add(counter, static_cast<std::uint32_t>(amount));
    }

    void text_field(std::string_view name, std::string_view text) {
        line_ += " " + std::string(name) + "=\"" + std::string(text) + "\"";
    }
    // Writes the field, or leaves it out now and then; returns the number the host reads from it.
    std::int32_t number_field(std::string_view name, std::int64_t written) {
        if (pick(16) == 0) return 0;  // a missing field formats as ?, which reads as 0
        line_ += " " + std::string(name) + "=" + std::to_string(written);
        return read_as_number(written);
    }

    // A year that is not from 1900 to 2100 counts as the session's average year so far, or as
    // 2000 while that average is not a year either.
    void add_year() {
        std::int32_t year = 0;
        switch (pick(20)) {
            case 0:
                break;  // missing
            case 1:
                line_ += " date=unknown";
                break;
            case 2:
                line_ += " date=";
                break;
            default:
                year = 1880 + static_cast<std::int32_t>(pick(241));
                line_ += " date=" + std::to_string(year) + "-05-12";
        }
        ++session_tracks_;
        const auto valid = [](std::uint32_t y) { return y >= 1900 && y <= 2100; };
        const std::uint32_t counted = valid(static_cast<std::uint32_t>(year))
                                          ? static_cast<std::uint32_t>(year)
                                      : valid(average_year_) ? average_year_
                                                             : 2000;
        session_sum_date_ += counted;
        average_year_ = session_sum_date_ / session_tracks_;
        add("sum_date", counted);
    }

    year_plan& plan_;
    std::mt19937 random_{20110307};
    std::string line_;
    std::uint32_t session_tracks_ = 0;
    std::uint32_t session_sum_date_ = 0;
    std::uint32_t average_year_ = 0;
};

year_plan plan_year() {
    year_plan plan;
    track_maker maker(plan);
    std::uint64_t playing = 0;
    for (int i = 0; i < track_count; ++i) playing += maker.make(i);
    // Every track plays to its end within the year, one after the other from the queue.
    EXPECT_LT(playing, year_seconds);
    plan.script += "play t0\n";
    for (int i = 1; i < track_count; ++i)
        plan.script += (i % 100 == 1 ? "queue" : "") + (" t" + std::to_string(i)) +
                       (i % 100 == 0 || i + 1 == track_count ? "\n" : "");
    plan.script += "wait " + std::to_string(year_seconds) + "\n";
    plan.moved["total_seconds"] += year_seconds;
    plan.moved["sessions"] += 1;
    plan.moved["event_sessions"] += 1;
    return plan;
}

class year_session : public profile_fixture {};

TEST_F(year_session, ends_with_every_counter_as_worked_out_wrap_arounds_included) {
    if (under_valgrind())
        GTEST_SKIP() << "a virtual year under valgrind would take hours; the sessions cover the "
                        "same code in memcheck";
    const year_plan plan = plan_year();
    ASSERT_EQ(run("start\n").status, 0);
    // Every counter that moves starts so high that the year takes it past 4294967295.
    byte_string start = read_bytes(store_);
    byte_string expected = start;
    for (const auto& row : moved_counters) {
        const auto moved = plan.moved.find(row.name);
        const std::uint32_t by = moved == plan.moved.end() ? 0 : moved->second;
        const std::uint32_t first = by ? 0u - (by / 2 + 1) : 4'294'967'000u;
        start = with_counter(start, row.guid, first);
        expected = with_counter(expected, row.guid, first + by);
    }
    write_bytes(store_, start);

    const run_result year = run(plan.script, {}, "year");
    EXPECT_EQ(year.status, 0) << year.errors;
    EXPECT_EQ(year.output, "");
    const byte_string stored = read_bytes(store_);
    ASSERT_EQ(store_fault(stored), "");
    for (const auto& row : moved_counters)
        EXPECT_EQ(counter(stored, row.guid), counter(expected, row.guid)) << "cfg_" << row.name;
    // Everything else, the stamps and the version texts included, is as it was.
    const auto records = split_records(stored);
    const auto expected_records = split_records(expected);
    ASSERT_EQ(records->size(), expected_records->size());
    for (std::size_t i = 0; i < records->size(); ++i)
        EXPECT_TRUE((*records)[i].guid == (*expected_records)[i].guid &&
                    (*records)[i].payload == (*expected_records)[i].payload)
            << "record " << i << " of the store is not as expected";
}

}  // namespace
}  // namespace tallyscope::durability
