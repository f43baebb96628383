#include "interruption.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

// The run tells the watcher through a pipe, one record at a time: what it is, and its text.
enum class record : char { folder_added, folder_dropped, group_added, group_dropped };

struct record_head {
    record kind;
    std::uint32_t size;
};

int to_watcher = -1;
std::mutex writing;

void tell(record kind, const std::string& text) {
    if (to_watcher < 0) return;
    const record_head head{kind, static_cast<std::uint32_t>(text.size())};
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    bytes += text;
    std::lock_guard lock(writing);
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t now = write(to_watcher, bytes.data() + written, bytes.size() - written);
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) return;
        written += static_cast<std::size_t>(now);
    }
}

bool read_fully(int from, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t now = read(from, bytes, size);
        if (now < 0 && errno == EINTR) continue;
        if (now <= 0) return false;
        bytes += now;
        size -= static_cast<std::size_t>(now);
    }
    return true;
}

// No process of the group runs any more. Its ended processes stay as zombies until whoever they
// were left to reaps them, so the group's members are looked for in /proc, zombies left out.
bool group_is_gone(pid_t group) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (command) state parent group ...": the command may hold blanks and parentheses.
        std::istringstream after(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0, member_of = 0;
        if (after >> state >> parent >> member_of && member_of == group && state != 'Z')
            return false;
    }
    return true;
}

// Ends the groups with `signal` and waits a while for them to go; true when they all went.
bool end_groups(const std::vector<pid_t>& groups, int signal) {
    for (const pid_t group : groups) kill(-group, signal);
    using clock = std::chrono::steady_clock;
    const auto patience = clock::now() + std::chrono::seconds(5);
    while (!std::all_of(groups.begin(), groups.end(), group_is_gone)) {
        if (clock::now() > patience) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The watcher: keeps what the run tells it until the run has ended (the pipe's end), then ends the
// groups still running, waits for them, and removes the folders still there.
[[noreturn]] void watch(int from_run) {
    std::vector<std::string> folders;
    std::vector<pid_t> groups;
    record_head head{};
    while (read_fully(from_run, &head, sizeof head)) {
        std::string text(head.size, '\0');
        if (!read_fully(from_run, text.data(), text.size())) break;
        switch (head.kind) {
            case record::folder_added:
                folders.push_back(text);
                break;
            case record::folder_dropped:
                std::erase(folders, text);
                break;
            case record::group_added:
                groups.push_back(std::stoi(text));
                break;
            case record::group_dropped:
                std::erase(groups, std::stoi(text));
                break;
        }
    }
    if (!end_groups(groups, SIGTERM)) end_groups(groups, SIGKILL);
    std::error_code ignored;
    for (const auto& folder : folders) fs::remove_all(folder, ignored);
    _exit(0);
}

}  // namespace

void watch_over_the_run() {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    const pid_t watcher = fork();
    if (watcher < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return;
    }
    if (watcher == 0) {
        // Signals for the run's process group (Ctrl-C) or its session do not end the watcher;
        // the end of the run does. Nothing of the run's terminal or output is kept open.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, SIG_IGN);
        close(pipe_ends[1]);
        const int nothing = open("/dev/null", O_RDWR);
        for (const int standard : {0, 1, 2}) dup2(nothing, standard);
        watch(pipe_ends[0]);
    }
    close(pipe_ends[0]);
    to_watcher = pipe_ends[1];
}

void add_left_folder(const fs::path& folder) { tell(record::folder_added, folder.string()); }
void drop_left_folder(const fs::path& folder) { tell(record::folder_dropped, folder.string()); }
void add_left_group(pid_t group) { tell(record::group_added, std::to_string(group)); }
void drop_left_group(pid_t group) { tell(record::group_dropped, std::to_string(group)); }

}  // namespace tallyscope::bench
