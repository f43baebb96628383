#include "play_command.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "audio_track.h"
#include "command_failed.h"
#include "module_reports.h"
#include "play_callback.h"
#include "play_progress.h"

#if defined(TALLYSCOPE_HAVE_TAGLIB)
#include <unistd.h>

#include "audio_file.h"
#include "text_conversions.h"
#endif

namespace tallyscope::standin {

#if defined(TALLYSCOPE_HAVE_TAGLIB)

// Said after the reports: the module takes a track into its averages when the next one starts,
// as it is meant to, so the last track of a run is in none of them.
constexpr std::string_view averages_note =
    "standin: the averages leave out the last track played, since the module takes a track into "
    "them when the next one starts";

namespace {

namespace fs = std::filesystem;

// Why the file `path` cannot be opened for reading; empty when it can.
std::string open_problem(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot open: " + std::error_code(errno, std::generic_category()).message();
    std::fclose(file);
    return {};
}

}  // namespace

play_list gather_files(std::span<const std::string> paths, host_output& output) {
    play_list list;
    std::vector<std::string> unopenable;  // the messages of paths that cannot be opened
    const auto skip_folder = [&](const std::string& folder, const std::string& problem) {
        output.message("standin: skipped " + folder + ": " + problem);
        ++list.skipped_folders;
    };
    for (const auto& path : paths) {
        std::error_code error;
        if (!fs::is_directory(fs::path(path), error)) {
            // Read when its turn comes, which names what is wrong with it.
            list.files.push_back(path);
            if (auto problem = open_problem(path); !problem.empty())
                unopenable.push_back("standin: cannot play " + path + ": " + problem);
            else
                list.any_readable = true;
            continue;
        }
        std::vector<audio::unlisted_folder> unlisted;
        const auto found = audio::find_audio_files(fs::path(path), error, unlisted);
        if (error) {
            skip_folder(path, "cannot list the folder: " + error.message());
            continue;
        }
        for (const auto& folder : unlisted)
            skip_folder(path_to_utf8(folder.folder),
                        "cannot list the folder: " + folder.error.message());
        if (found.empty() && unlisted.empty()) skip_folder(path, "the folder holds no audio files");
        // The names as the system gives them, the bytes the host shows.
        list.files.insert(list.files.end(), found.begin(), found.end());
        list.any_readable = list.any_readable || !found.empty();
    }
    if (!list.any_readable) {
        for (const auto& message : unopenable) output.message(message);
        output.message("standin: nothing to play; no session was started");
    }
    return list;
}

namespace {

class play_run {
  public:
    play_run(const host_options& options, play_progress& progress)
        : progress_(progress), host_(options, progress) {}

    // Plays `file` to its end; false when it cannot be read.
    bool play(const std::string& file) {
        auto read = read_file_fields(fs::path(file));
        if (!read.ok()) {
            progress_.message("standin: skipped " + file + ": " + read.error);
            return false;
        }
        track& started = host_.define_track(file, read.fields);
        player& playback = host_.playback();
        playback.play(started, started_any_ ? play_callback::track_command_default
                                            : play_callback::track_command_play);
        started_any_ = true;
        // The player ends a track at its length; one without a length it would play for ever.
        if (started.length_seconds() <= 0) playback.stop(play_callback::stop_reason_eof);
        while (playback.current() == &started) {
            host_.let_seconds_pass(1);
            ++seconds_;
        }
        // Nothing of a file is kept once it has played: a run through a large collection grows
        // no larger than one through a small one.
        host_.forget_track(file);
        return true;
    }

    // The nine reports; false when one cannot be run.
    bool write_reports() {
        bool all = true;
        for (const auto report : module_reports) {
            try {
                host_.run_menu_command(std::string(report_menu) + std::string(report), false);
            } catch (const command_failed& failure) {
                progress_.message("standin: play: " + std::string(failure.what()));
                all = false;
            }
        }
        return all;
    }

    host_session& session_host() noexcept { return host_; }
    std::uint64_t seconds() const noexcept { return seconds_; }
    bool started_any() const noexcept { return started_any_; }

  private:
    play_progress& progress_;
    host_session host_;
    bool started_any_ = false;
    std::uint64_t seconds_ = 0;
};

}  // namespace

int play_files(const host_options& options, const play_list& list, host_output& output) {
    const std::vector<std::string>& files = list.files;
    std::size_t skipped = list.skipped_folders;
    play_progress progress(output, isatty(STDERR_FILENO) ? stderr : nullptr, files.size(),
                           list.skipped_folders);
    play_run run(options, progress);
    host_session& session_host = run.session_host();
    try {
        session_host.start();
    } catch (const start_error& failure) {
        progress.message("standin: play: " + std::string(failure.what()));
        return 1;
    }
    for (const auto& file : files) {
        const bool played = run.play(file);
        if (!played) ++skipped;
        progress.file_done(!played, run.seconds());
    }
    const bool reported = run.write_reports();
    session_host.quit();
    progress.finish();
    if (run.started_any()) output.message(averages_note);
    if (!reported || session_host.save_failed() || session_host.history_failed() ||
        session_host.module_faults())
        return 1;
    return skipped ? skipped_status : 0;
}

#else

play_list gather_files(std::span<const std::string> paths, host_output&) {
    return {{paths.begin(), paths.end()}, 0, true};
}

int play_files(const host_options&, const play_list&, host_output& output) {
    output.message(
        "standin: play is not available in this build: it was made without TagLib, which reads "
        "the audio files");
    return 1;
}

#endif

}  // namespace tallyscope::standin
