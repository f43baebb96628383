/*
 * Prints how many tracks fell into each codec, encoding, channel, sample rate and bit depth bin,
 * for one scope. write_codecs first lists the codecs that have a count, then passes each entry of
 * sections to write_section, which prints its rows and, when there is something to divide by, a
 * summary with two percentages. The tables hold labels and pointers to counters, so the store is
 * read only while a report is being written.
 */
#include "codecs_reports.h"

#include <array>
#include <span>

#include "formatter.h"
#include "report_lines.h"

namespace tallyscope {

namespace {

// The label brings its own colon and space, as write_count puts nothing between label and number.
struct count_row {
    std::string_view label;
    counter_pair counter;
};

// A section of count lines that are always printed, closed by a summary that gives two of its
// bins as percentages of the section's total.
struct section {
    std::string_view heading;
    // Views one of the constant arrays below, which have static storage and so outlive the view.
    std::span<const count_row> rows;
    std::string_view summary_label;
    // Positions in rows of the two bins named by summary_label. Both must be below rows.size(),
    // since write_section indexes with them directly.
    std::size_t first;
    std::size_t second;
};

// Printed only when not 0, in this order (not the order in which the codec names are tested).
constexpr std::array<count_row, 19> codec_rows{{
    {"CDDA: ", TALLYSCOPE_TWINS(codec_cdda)},
    {"FLAC: ", TALLYSCOPE_TWINS(codec_flac)},
    {"MP3: ", TALLYSCOPE_TWINS(codec_mp3)},
    {"MP2: ", TALLYSCOPE_TWINS(codec_mp2)},
    {"PCM: ", TALLYSCOPE_TWINS(codec_pcm)},
    {"Monkey's Audio: ", TALLYSCOPE_TWINS(codec_monkeys_audio)},
    {"TAK: ", TALLYSCOPE_TWINS(codec_tak)},
    {"ALAC: ", TALLYSCOPE_TWINS(codec_alac)},
    {"Musepack: ", TALLYSCOPE_TWINS(codec_musepack)},
    {"OptimFROG: ", TALLYSCOPE_TWINS(codec_optimfrog)},
    {"DualStream: ", TALLYSCOPE_TWINS(codec_dualstream)},
    {"Vorbis: ", TALLYSCOPE_TWINS(codec_vorbis)},
    {"Speex: ", TALLYSCOPE_TWINS(codec_speex)},
    {"True Audio: ", TALLYSCOPE_TWINS(codec_true_audio)},
    {"Wavpack: ", TALLYSCOPE_TWINS(codec_wavpack)},
    {"WMA: ", TALLYSCOPE_TWINS(codec_wma)},
    {"AAC: ", TALLYSCOPE_TWINS(codec_aac)},
    {"Shorten: ", TALLYSCOPE_TWINS(codec_shorten)},
    {"other: ", TALLYSCOPE_TWINS(codec_other)},
}};

constexpr std::array<count_row, 2> encoding_rows{{
    {"lossless: ", TALLYSCOPE_TWINS(lossless)},
    {"lossy: ", TALLYSCOPE_TWINS(lossy)},
}};
constexpr std::array<count_row, 3> channel_rows{{
    {"stereo: ", TALLYSCOPE_TWINS(channels_stereo)},
    {"mono: ", TALLYSCOPE_TWINS(channels_mono)},
    {"other: ", TALLYSCOPE_TWINS(channels_other)},
}};
// The summary finds 44100Hz and 48000Hz at positions 2 and 3. A rate inserted before them means
// changing the indices in sections as well.
constexpr std::array<count_row, 8> rate_rows{{
    {"11025Hz: ", TALLYSCOPE_TWINS(rate_11025)},
    {"22050Hz: ", TALLYSCOPE_TWINS(rate_22050)},
    {"44100Hz: ", TALLYSCOPE_TWINS(rate_44100)},
    {"48000Hz: ", TALLYSCOPE_TWINS(rate_48000)},
    {"88200Hz: ", TALLYSCOPE_TWINS(rate_88200)},
    {"96000Hz: ", TALLYSCOPE_TWINS(rate_96000)},
    {"192000Hz: ", TALLYSCOPE_TWINS(rate_192000)},
    {"other: ", TALLYSCOPE_TWINS(rate_other)},
}};
constexpr std::array<count_row, 6> bits_rows{{
    {"8bits: ", TALLYSCOPE_TWINS(bits_8)},
    {"12bits: ", TALLYSCOPE_TWINS(bits_12)},
    {"16bits: ", TALLYSCOPE_TWINS(bits_16)},
    {"24bits: ", TALLYSCOPE_TWINS(bits_24)},
    {"32bits: ", TALLYSCOPE_TWINS(bits_32)},
    {"other: ", TALLYSCOPE_TWINS(bits_other)},
}};

// The indices and the summary label must name the same bins in the same order; nothing ties them
// together at compile time.
constexpr std::array<section, 4> sections{{
    {"-------- encoding --------", encoding_rows, "lossless/lossy: ", 0, 1},
    {"-------- channels --------", channel_rows, "stereo/mono: ", 0, 1},
    {"-------- sample rate --------", rate_rows, "44.1kHz(CD)/48kHz(DVD): ", 2, 3},
    {"-------- bits per sample --------", bits_rows, "16bits/24bits: ", 2, 3},
}};

void write_count(const count_row& row, scope in, const store& values,
                 const host_services& services) {
    // The unnamed builder is destroyed at the end of this statement, and that is what prints the
    // line.
    console::formatter(services) << row.label << row.counter.read(values, in);
}

void write_section(const section& part, scope in, const store& values,
                   const host_services& services) {
    services.console_print(part.heading);
    // Kept apart from total, which can wrap to 0 while counters are not 0.
    bool any = false;
    std::uint32_t total = 0;  // wraps modulo 2^32, as the counters do
    for (const count_row& row : part.rows) {
        write_count(row, in, values, services);
        const std::uint32_t count = row.counter.read(values, in);
        any = any || count != 0;
        total += count;
    }
    // With all counters at 0 the section ends after its rows, with neither closing line nor
    // summary, which avoids dividing 0 by 0.
    if (!any) return;
    // A total that wrapped to 0 gives "inf" or "nan".
    const auto percent = [&](std::size_t index) {
        // Converting before multiplying keeps the product out of 32-bit arithmetic. With stereo
        // 30, mono 10 and other 0 the total is 40, and the line ends in "75.0000000% /
        // 25.0000000%". Counts under "other" are part of the total, so the two shares need not add
        // up to 100.
        return static_cast<double>(part.rows[index].counter.read(values, in)) * 100 /
               static_cast<double>(total);
    };
    services.console_print(closing_line);
    console::formatter(services) << part.summary_label << percent(part.first) << "% / "
                                 << percent(part.second) << "%";
}

}  // namespace

void write_codecs(scope in, store& values, const host_services& services) {
    for (const count_row& row : codec_rows)
        if (row.counter.read(values, in) != 0) write_count(row, in, values, services);
    for (const section& part : sections) write_section(part, in, values, services);
    services.console_print(closing_line);
    if (in == scope::total) print_reset_line(services, values, codecs_stamp);
}

}  // namespace tallyscope
