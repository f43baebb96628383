#pragma once
// A real headless browser (Debian's chromium, found on the PATH) that opens a page once to dump
// its document and once to take a screenshot, each time with a fresh profile of its own and
// every background service off; and the same browser driven by Selenium (page_layout.py), which
// lays the page out at the widths asked for, a phone's among them. It runs in a process group of
// its own, which is ended by its id when the browser is done or takes too long, however the test
// goes.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallyscope::testing {

// The browser's program on the PATH; none when it is not installed.
std::optional<std::filesystem::path> find_browser();

struct browser_run {
    int status;
    std::string output;
    // What it logged on standard error, the page's console messages among it.
    std::string log;
};

// Runs the browser on `page` with `what` (--dump-dom, --screenshot=FILE, ...), using `folder` for
// its profile and its output.
browser_run run_browser(const std::filesystem::path& browser, const std::filesystem::path& page,
                        const std::vector<std::string>& what, const std::filesystem::path& folder);

// The script that drives the browser; none without chromedriver and Python's selenium.
std::optional<std::filesystem::path> find_page_driver();
// Lays `page` out at each of `widths` (CSS pixels); its output is the JSON that page_layout.py
// describes.
browser_run run_page_driver(const std::filesystem::path& driver, const std::filesystem::path& page,
                            const std::vector<int>& widths, const std::filesystem::path& folder);

}  // namespace tallyscope::testing
