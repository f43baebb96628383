#include "browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace tallyscope::testing {

namespace {

namespace fs = std::filesystem;

constexpr auto patience = std::chrono::seconds(60);

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `words` in a process group of its own, its output and log in `folder` under `name`, and
// ends what is left of the group by its id when the first process ends or takes too long.
browser_run run_grouped(std::vector<std::string> words, const fs::path& folder,
                        const std::string& name) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const fs::path output = folder / (name + ".stdout"), log = folder / (name + ".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the browser's helper processes end with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t id = -1;
    const int failed = posix_spawn(&id, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        throw std::system_error(failed, std::generic_category(), "cannot start the browser");

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ended = waitpid(id, &status, WNOHANG) == id;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whatever is left of the browser's group ends here, by the group's id.
    kill(-id, SIGKILL);
    if (!ended) {
        waitpid(id, &status, 0);
        throw std::runtime_error("the browser did not finish within a minute; it was ended");
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), contents(output),
            contents(log)};
}

}  // namespace

std::optional<fs::path> find_browser() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / "chromium";
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

browser_run run_browser(const fs::path& browser, const fs::path& page,
                        const std::vector<std::string>& what, const fs::path& folder) {
    static int runs = 0;
    const std::string name = "browser-" + std::to_string(++runs);
    const fs::path profile = folder / (name + "-profile");
    fs::remove_all(profile);
    std::vector<std::string> words{browser.string(),
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.string(),
                                   "--enable-logging=stderr",
                                   "--v=0"};
    // The browser's sandbox refuses to run as root.
    if (geteuid() == 0) words.emplace_back("--no-sandbox");
    words.insert(words.end(), what.begin(), what.end());
    words.push_back("file://" + fs::absolute(page).string());
    return run_grouped(words, folder, name);
}

std::optional<fs::path> find_page_driver() {
    for (const char* needed : {"/usr/bin/chromedriver", "/usr/bin/python3"})
        if (access(needed, X_OK) != 0) return std::nullopt;
    if (std::system("/usr/bin/python3 -c 'import selenium' 2>/dev/null") != 0) return std::nullopt;
    return fs::path(TALLYSCOPE_PAGE_DRIVER);
}

browser_run run_page_driver(const fs::path& driver, const fs::path& page,
                            const std::vector<int>& widths, const fs::path& folder) {
    static int runs = 0;
    const std::string name = "driver-" + std::to_string(++runs);
    std::vector<std::string> words{"/usr/bin/python3", driver.string(), fs::absolute(page).string(),
                                   (folder / (name + "-profile")).string()};
    for (const int width : widths) words.push_back(std::to_string(width));
    return run_grouped(words, folder, name);
}

}  // namespace tallyscope::testing
