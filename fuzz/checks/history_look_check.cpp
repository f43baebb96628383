/*
 * Writes the fuzz input as the history database file, looks at it twice and compares the two
 * looks. Each look opens the database afresh, runs the queries and writes parts of their answers
 * into one string, so equal strings stand for equal answers. The first impossible value travels
 * beside that string in `fault`, which the caller tests before it compares anything. At the end
 * the file must still hold the input's bytes, with no SQLite companion files next to it.
 */
#include "history_look_check.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "history_database.h"
#include "history_queries.h"
#include "input_folder.h"

namespace tallyscope::reliability {
namespace {

namespace fs = std::filesystem;
using namespace tallyscope::standin;

// Counted plays are a subset of plays, so 3 plays with 4 counted is a fault, as is any negative,
// infinite or NaN amount.
std::string sums_fault(const listening_sums& sums, const char* where) {
    if (sums.plays < 0 || sums.counted < 0 || sums.counted > sums.plays || sums.tracks < 0 ||
        sums.artists < 0 || !std::isfinite(sums.seconds) || sums.seconds < 0)
        return std::string("impossible sums in ") + where + ": " + std::to_string(sums.plays) +
               " plays, " + std::to_string(sums.counted) + " counted, " +
               std::to_string(sums.seconds) + " s";
    return {};
}

// Every answer, written out, to compare a second look with the first.
std::string answers(const history_database& database, std::string& fault) {
    // `fault` is only written while it is empty, so the first broken rule is the one reported; the
    // queries still run to the end after it.
    std::string all;
    const history_range range;
    // A fixed zone keeps the machine's own time zone out of the answers.
    const shown_zone zone = shown_zone::utc();
    for (const auto period :
         {history_period::day, history_period::week, history_period::month, history_period::year}) {
        const auto by = listen_by_period(database, period, range, zone);
        std::int64_t plays = 0;
        for (const auto& one : by.periods) {
            if (fault.empty()) fault = sums_fault(one.sums, "a period");
            plays += one.sums.plays;
            all += std::to_string(one.period.first.time_since_epoch().count()) + ' ' +
                   std::to_string(one.sums.plays) + '\n';
        }
        if (fault.empty()) fault = sums_fault(by.total, "the total");
        // Periods must share out the plays without loss or double counting: periods of 3 and 4
        // plays need a total of 7.
        if (fault.empty() && plays != by.total.plays)
            fault = "the periods hold " + std::to_string(plays) + " plays, the total " +
                    std::to_string(by.total.plays);
    }
    for (const auto ranking :
         {history_ranking::tracks, history_ranking::artists, history_ranking::albums,
          history_ranking::codecs, history_ranking::sample_rates, history_ranking::bit_depths}) {
        const auto ranked = rank_listening(database, ranking, range, 1000);
        for (const auto& group : ranked.groups) {
            if (fault.empty()) fault = sums_fault(group.sums, "a ranked group");
            all += group.key.value_or("-") + ' ' + std::to_string(group.sums.plays) + '\n';
        }
        if (fault.empty() && !(std::isfinite(ranked.total_seconds) && ranked.total_seconds >= 0))
            fault = "a ranking's total seconds are " + std::to_string(ranked.total_seconds);
    }
    visit_plays(database, range, 0, play_order::newest_first, [&](const listed_play& play) {
        if (fault.empty() && !(std::isfinite(play.seconds) && play.seconds >= 0))
            fault = "a listed play of " + std::to_string(play.seconds) + " s";
        all += std::to_string(play.started_utc) + ' ' + play.track->track + '\n';
        return true;
    });
    for (const auto& hour : listen_by_hour(database, range, zone)) {
        // An hour that is listed must hold at least one play, so zero is a fault here, unlike in
        // the sums.
        if (fault.empty() && (hour.weekday < 0 || hour.weekday > 6 || hour.hour < 0 ||
                              hour.hour > 23 || hour.plays <= 0 || hour.seconds < 0))
            fault = "an impossible hour: weekday " + std::to_string(hour.weekday) + ", hour " +
                    std::to_string(hour.hour);
        all += std::to_string(hour.plays) + '\n';
    }
    const auto left_out = count_out_of_range(database);
    // A play can be left out for its start time, its seconds or both, so neither count may exceed
    // the plays, and together they must cover them. With 5 plays, 3 and 4 are possible (2 plays
    // have both), but 3 and 1 leave a play without a reason.
    if (fault.empty() &&
        (left_out.start_times > left_out.plays || left_out.seconds_played > left_out.plays ||
         left_out.start_times + left_out.seconds_played < left_out.plays))
        fault = "the plays left out do not add up";
    return all + std::to_string(left_out.plays);
}

// The answers of one look, or the error's words.
std::string look(const fs::path& profile, std::string& fault) {
    // The database object lives only for this call, so it is destroyed before the caller compares
    // the file or starts the second look.
    history_database database(profile);
    try {
        if (!database.open_for_reading()) return "no history";
        return answers(database, fault);
    } catch (const history_error& failure) {
        // An error is a valid outcome for arbitrary bytes; its words become the answer, so the
        // second look has to fail in the same way.
        return std::string("error: ") + failure.what();
    }
}

std::vector<char> bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

std::string check_history_look(std::span<const std::uint8_t> input) {
    // One folder serves every input of the process; each call overwrites the same database file in
    // it.
    static const input_folder folder("history");
    const fs::path file = folder.path() / "history.sqlite";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
    }
    std::string fault;
    const std::string first = look(folder.path(), fault);
    if (!fault.empty()) return fault;
    const std::string second = look(folder.path(), fault);
    if (!fault.empty()) return fault;
    if (first != second) return "a second look answers otherwise";
    const std::vector<char> after = bytes_of(file);
    // The sizes are compared first because `std::equal` takes its length from `after` alone and
    // would run past a shorter input.
    if (after.size() != input.size() ||
        !std::equal(after.begin(), after.end(), input.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
        return "a look changed the file";
    // SQLite keeps its write-ahead log and shared memory under these names beside the database, so
    // either one remaining means that the look left a trace in the folder.
    for (const char* companion : {"history.sqlite-wal", "history.sqlite-shm"})
        if (fs::exists(folder.path() / companion))
            return std::string("a look left ") + companion + " behind";
    return {};
}

}  // namespace tallyscope::reliability
