#include "history_journal.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "history_database.h"
#include "platform.h"
#include "playback_names.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

std::int64_t host_time_utc() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    using namespace std::chrono;
    const sys_days day =
        year_month_day(year(now.wYear), month(now.wMonth), std::chrono::day(now.wDay));
    return duration_cast<seconds>(day.time_since_epoch()).count() + now.wHour * 3600 +
           now.wMinute * 60 + now.wSecond;
}

// A field's text, into the row's `member`; none where it is empty.
template <auto member>
void take_text(history_row& row, const std::string& value) {
    if (!value.empty()) row.*member = value;
}

// A field that holds a number and nothing else, into the row's `member`; none otherwise.
template <auto member>
void take_number(history_row& row, const std::string& value) {
    typename std::remove_reference_t<decltype(row.*member)>::value_type number{};
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (!value.empty() && error == std::errc() && stop == end) row.*member = number;
}

// The track's fields that a row keeps, in the order of the track's field names (std::less), so
// that one walk through the fields finds them all.
struct row_field {
    std::string_view name;
    void (*take)(history_row& row, const std::string& value);
};
constexpr row_field row_fields[] = {
    {"__bitspersample", take_number<&history_row::bits_per_sample>},
    {"__channels", take_number<&history_row::channels>},
    {"album", take_text<&history_row::album>},
    {"album artist", take_text<&history_row::album_artist>},
    {"artist", take_text<&history_row::artist>},
    {"bitrate", take_number<&history_row::bitrate>},
    {"codec", take_text<&history_row::codec>},
    {"length_seconds", take_number<&history_row::length_seconds>},
    {"musicbrainz_trackid", take_text<&history_row::recording_mbid>},
    {"samplerate", take_number<&history_row::sample_rate>},
    {"title", take_text<&history_row::title>},
};
static_assert(std::ranges::is_sorted(row_fields, {}, &row_field::name));

void take_fields(history_row& row, const field_map& fields) {
    const row_field* wanted = std::begin(row_fields);
    for (const auto& [name, value] : fields) {
        while (wanted != std::end(row_fields) && wanted->name < name) ++wanted;
        if (wanted == std::end(row_fields)) return;
        if (wanted->name == name) wanted->take(row, value);
    }
}

// The history is opened and the rows are written on a thread of their own, in the order the plays
// stopped, so that the player never waits for the disk: the plays that wait go in with one
// transaction, a second after the first of them stopped at the latest, or at once when the
// session asks (at its quit, at a signal it handles), when the queue is full or when the
// transaction holds its most rows (journal_limits). A killed program
// loses at most the last second of plays. What goes wrong there is told on the host's thread, at
// the next play and when the session quits.
class sqlite_journal final : public history_journal {
  public:
    sqlite_journal(const std::filesystem::path& profile, const std::string& program_command,
                   host_output& output, const journal_limits& limits)
        : database_(profile), program_command_(program_command), output_(output), limits_(limits) {}

    ~sqlite_journal() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (writer_.joinable()) writer_.join();
        tell();
    }

    void open() override {
        if (writer_.joinable()) return;
        writer_ = std::thread([this] {
            // Whatever the history does, the session goes on and saves its store: a failure the
            // history's own handling did not foresee ends the history, not the program.
            try {
                open_database();
                write_rows();
                database_.finish();
            } catch (const std::exception& failure) {
                abandon(failure.what());
            }
        });
    }

    bool failed() const override { return failed_; }

    void flush() override {
        {
            std::unique_lock lock(mutex_);
            urged_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return abandoned_ || (queue_.empty() && !writing_); });
            urged_ = false;
        }
        tell();
    }

    void play_started(const track&) override {
        started_utc_ = host_time_utc();
        tell();
    }

    void play_finished(const finished_play& play) override {
        open();
        // The writer is woken by the first row that finds it idle and then once a group of rows
        // waits, not by each play of a burst.
        bool first = false;
        {
            std::unique_lock lock(mutex_);
            if (!abandoned_) {
                if (queue_.empty()) first_waiting_ = std::chrono::steady_clock::now();
                queue_.push_back(row_of(play));
                first = (queue_.size() == 1 && !writing_) || queue_.size() == limits_.group_rows;
            }
            if (queue_.size() >= limits_.full_queue) {
                urged_ = true;
                first = true;
                changed_.notify_all();
                changed_.wait(lock,
                              [&] { return abandoned_ || queue_.size() < limits_.full_queue; });
            }
        }
        if (first) changed_.notify_all();
        tell();
    }

  private:
    // Opening checks the whole database where it was not left whole, which takes a while for a
    // long history: the writer's thread does it before its first row.
    void open_database() {
        {
            std::lock_guard lock(mutex_);
            writing_ = true;
        }
        try {
            database_.open_for_writing();
            if (const auto merged = database_.merged_tracks())
                say("host: the listening history " + path_to_utf8(database_.file()) +
                    " now knows a track by its recording: " + std::to_string(*merged) +
                    (*merged == 1 ? " track at another path was" : " tracks at other paths were") +
                    " merged into the track of the same recording");
        } catch (const history_error& failure) {
            recover(failure, "cannot use the listening history ");
        }
        std::lock_guard lock(mutex_);
        writing_ = false;
        changed_.notify_all();
    }

    // The rows go into the transaction as they come, while the player goes on, and the
    // transaction commits a second after its first row stopped, or at once when urged, stopped or
    // full: a burst of plays is a few commits, and little waits to be written when the session
    // quits.
    void write_rows() {
        // The rows of the transaction, until it commits.
        std::vector<history_row> batch;
        batch.reserve(limits_.transaction_rows);
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            const auto deadline = first_waiting_ + limits_.commit_delay;
            writing_ = true;
            batch.clear();
            for (;;) {
                const std::size_t from = batch.size();
                const auto taken =
                    queue_.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(queue_.size(), limits_.transaction_rows - from));
                batch.insert(batch.end(), std::make_move_iterator(queue_.begin()),
                             std::make_move_iterator(taken));
                queue_.erase(queue_.begin(), taken);
                changed_.notify_all();
                lock.unlock();
                attempt(batch, false, [&] {
                    if (!database_.adding()) database_.begin_rows();
                    database_.add_rows(std::span(batch).subspan(from));
                });
                lock.lock();
                // Once the second is over or the transaction full, rows that came meanwhile wait
                // for the next transaction.
                if (batch.size() == limits_.transaction_rows ||
                    std::chrono::steady_clock::now() >= deadline)
                    break;
                if (stopping_ || urged_) {
                    if (queue_.empty()) break;
                    continue;
                }
                changed_.wait_until(lock, deadline, [&] {
                    return stopping_ || urged_ || queue_.size() >= limits_.group_rows;
                });
                if (queue_.empty()) break;
            }
            // Still urged while rows wait.
            urged_ = urged_ && !queue_.empty();
            lock.unlock();
            attempt(batch, true, [&] {
                if (database_.adding()) database_.commit_rows();
            });
            lock.lock();
            writing_ = false;
            changed_.notify_all();
        }
    }

    // Runs `step` on the database. Where it fails, the transaction is gone: a history that cannot
    // be used is kept aside and the rows of the transaction so far (`batch`) go into a new one,
    // which commits too when `committing`; otherwise they are lost, with a message.
    template <class Step>
    void attempt(std::vector<history_row>& batch, bool committing, Step step) {
        if (!database_.is_open() || batch.empty()) return;
        try {
            step();
            return;
        } catch (const history_error& failure) {
            if (failure.what_kind() != history_error::kind::unusable) return lose(batch, failure);
            recover(failure, "cannot go on with the listening history ");
        }
        if (!database_.is_open()) return batch.clear();
        try {
            database_.begin_rows();
            database_.add_rows(batch);
            if (committing) database_.commit_rows();
        } catch (const history_error& again) {
            lose(batch, again);
        }
    }

    // A message for the host's thread to pass on.
    void say(std::string text) {
        std::lock_guard lock(mutex_);
        said_.push_back(std::move(text));
    }

    // Passes on what was said; on the host's thread.
    void tell() {
        std::vector<std::string> said;
        {
            std::lock_guard lock(mutex_);
            said.swap(said_);
        }
        for (const auto& text : said) output_.message(text);
    }

  private:
    history_row row_of(const finished_play& play) const {
        const track& played = play.played;
        history_row row;
        row.started_utc = started_utc_;
        row.played_seconds = play.played_seconds;
        row.counted = play.counted;
        row.stop_reason = code_name(stop_reasons, play.stop_reason);
        row.start_command = code_name(starting_commands, play.start_command);
        row.track = played.name();
        take_fields(row, played.fields());
        row.program_command = program_command_;
        row.passed_over = static_cast<std::int64_t>(play.passed_over);
        return row;
    }

    // After `failure` at opening or writing: a history that cannot be used is kept aside and a
    // new one started; otherwise none is kept in this session.
    void recover(const history_error& failure, const std::string& what) {
        const std::string shown = path_to_utf8(database_.file());
        const std::string opening = "host: " + what + shown + ": " + failure.what();
        database_.close();
        if (failure.what_kind() != history_error::kind::unusable) return give_up(opening);
        std::filesystem::path aside;
        try {
            aside = database_.keep_aside();
        } catch (const history_error& also) {
            return give_up(opening + ", nor move it aside (" + also.what() + ")");
        }
        try {
            database_.open_for_writing();
        } catch (const history_error& again) {
            return give_up(opening + "; kept it aside as " + path_to_utf8(aside) +
                           ", but cannot start a new one: " + again.what());
        }
        say(opening + "; kept it aside as " + path_to_utf8(aside) + " and started a new one");
    }

    // After a failure outside the handling of rows: the rows that wait are dropped, and the
    // host's thread waits for none.
    void abandon(const std::string& reason) {
        give_up("host: cannot go on with the listening history " + path_to_utf8(database_.file()) +
                ": " + reason);
        std::lock_guard lock(mutex_);
        queue_.clear();
        writing_ = false;
        abandoned_ = true;
        changed_.notify_all();
    }

    void give_up(const std::string& text) {
        failed_ = true;
        database_.close();
        say(text + "; no plays are recorded in this session");
    }

    // The rows are dropped.
    void lose(std::vector<history_row>& rows, const history_error& failure) {
        failed_ = true;
        const std::string plays = rows.size() == 1 ? "the play of " + rows.front().track + " is"
                                                   : std::to_string(rows.size()) + " plays, of " +
                                                         rows.front().track + " to " +
                                                         rows.back().track + ", are";
        say("host: " + plays + " not in the listening history " + path_to_utf8(database_.file()) +
            ": " + failure.what() + "; the history is left as it was");
        rows.clear();
    }

    // Used on the writer's thread once it runs.
    history_database database_;
    std::string program_command_;
    host_output& output_;
    const journal_limits limits_;
    std::int64_t started_utc_ = 0;
    std::atomic<bool> failed_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<history_row> queue_;
    // When the first play of the queue stopped.
    std::chrono::steady_clock::time_point first_waiting_;
    // The session asks for what waits to be written now.
    bool urged_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    // The writer ended at a failure of its own: no rows are taken any more.
    bool abandoned_ = false;
    std::vector<std::string> said_;
    std::thread writer_;
};

}  // namespace

std::unique_ptr<history_journal> make_history_journal(const std::filesystem::path& profile,
                                                      const std::string& program_command,
                                                      host_output& output,
                                                      const journal_limits& limits) {
    return std::make_unique<sqlite_journal>(profile, program_command, output, limits);
}

}  // namespace tallyscope::standin
