/*
 * Finds the browser and its page driver, and runs either one as a child process whose standard
 * output and log go to files, read back once it has ended. Both ways of running build a list of
 * words and a numbered name, then share one runner that waits a limited time and throws when it
 * runs out. An exit status other than zero does not throw: it is returned with the texts for the
 * caller to judge. The run counters are plain statics, so runs belong on one thread.
 */
#include "browser.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "processes.h"

namespace tallyscope::testing {

namespace {

namespace fs = std::filesystem;

// The exception in run_grouped says "within a minute", so its text changes with this value.
constexpr auto patience = std::chrono::seconds(60);

// Runs `words` in a process group of its own, its output and log in `folder` under `name`, and
// ends what is left of the group by its id when the first process ends or takes too long.
browser_run run_grouped(const std::vector<std::string>& words, const fs::path& folder,
                        const std::string& name) {
    const fs::path output = folder / (name + ".stdout"), log = folder / (name + ".stderr");
    child_options options = child_options::to_files(output, log);
    options.own_group = true;  // the browser's helper processes end with it
    std::optional<int> status;
    {
        // The block ends the child object's life before the exception is thrown or the files are
        // read; `status` stands outside it to outlast it.
        child_process browser(words, options);
        status = browser.wait_exit(patience);
    }
    if (!status)
        throw std::runtime_error("the browser did not finish within a minute; it was ended");
    return {*status, file_text(output), file_text(log)};
}

}  // namespace

std::optional<fs::path> find_browser() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    // An unset PATH gives no folder to try, and an empty entry, as in "/usr/bin::/bin", is skipped
    // instead of meaning the current folder.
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
    // The counter starts again with each test process, so a folder used twice may still hold a
    // profile of this name.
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
    // Exits other than zero when the import fails; Python's traceback is dropped, as a missing
    // package is an expected answer here.
    if (std::system("/usr/bin/python3 -c 'import selenium' 2>/dev/null") != 0) return std::nullopt;
    return fs::path(TALLYSCOPE_PAGE_DRIVER);
}

browser_run run_page_driver(const fs::path& driver, const fs::path& page,
                            const std::vector<int>& widths, const fs::path& folder) {
    static int runs = 0;
    const std::string name = "driver-" + std::to_string(++runs);
    std::vector<std::string> words{"/usr/bin/python3", driver.string(), fs::absolute(page).string(),
                                   (folder / (name + "-profile")).string()};
    // The widths come last, one word each: {390, 1280} adds "390" and "1280".
    for (const int width : widths) words.push_back(std::to_string(width));
    return run_grouped(words, folder, name);
}

}  // namespace tallyscope::testing
