// The page of `standin history --html`, opened in a real headless browser: it loads without a
// message on the console (its content security policy would report any fetch or script), every
// chart is drawn where the page says it is, and the numbers in its tables are those of
// `standin history --format json` for the same query.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "browser.h"
#include "missing_install.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using durability::run_standin;
using json = nlohmann::ordered_json;

constexpr int window_width = 1280, window_height = 1600;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of the attribute `name` in the tag that starts at `tag`.
std::string attribute(const std::string& text, std::size_t tag, const std::string& name) {
    const std::size_t end = text.find('>', tag);
    const std::size_t at = text.find(" " + name + "=\"", tag);
    if (at == std::string::npos || at > end) return {};
    const std::size_t start = at + name.size() + 3;
    return text.substr(start, text.find('"', start) - start);
}

// Every piece of `text` between `open` (up to its >) and `close`.
std::vector<std::string> elements(const std::string& text, const std::string& open,
                                  const std::string& close) {
    std::vector<std::string> found;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t start = text.find('>', at) + 1;
        found.push_back(text.substr(start, text.find(close, start) - start));
    }
    return found;
}

struct chart_place {
    std::string title;
    int left, top, width, height;
};

std::vector<chart_place> chart_places(const std::string& page) {
    std::vector<chart_place> places;
    for (std::size_t at = page.find("<svg "); at != std::string::npos;
         at = page.find("<svg ", at + 1)) {
        const std::size_t title = page.find("<title>", at) + 7;
        places.push_back({page.substr(title, page.find("</title>", title) - title),
                          std::stoi(attribute(page, at, "data-left")),
                          std::stoi(attribute(page, at, "data-top")),
                          std::stoi(attribute(page, at, "width")),
                          std::stoi(attribute(page, at, "height"))});
    }
    return places;
}

struct screenshot {
    int width = 0, height = 0;
    std::vector<png_byte> rgb;

    // Pixels of the region that are not white, and those of a colour (not a grey).
    std::pair<int, int> marks(const chart_place& region) const {
        int inked = 0, coloured = 0;
        for (int y = region.top + 2; y < region.top + region.height - 2 && y < height; ++y) {
            for (int x = region.left + 2; x < region.left + region.width - 2 && x < width; ++x) {
                const png_byte* pixel = &rgb[static_cast<std::size_t>(y * width + x) * 3];
                const int low = std::min({pixel[0], pixel[1], pixel[2]});
                const int high = std::max({pixel[0], pixel[1], pixel[2]});
                inked += low < 240;
                coloured += high - low > 80;
            }
        }
        return {inked, coloured};
    }
};

screenshot read_png(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    screenshot shot;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return shot;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    return shot;
}

// The keys of the JSON rows whose values the tables show as numbers, in their columns' order;
// seconds are shown as their H:MM:SS text.
bool shown_as_number(const std::string& key) {
    for (const char* number : {"rank", "plays", "counted", "time_played", "tracks", "artists",
                               "sample_rate", "bits_per_sample", "share_percent"})
        if (key == number) return true;
    return false;
}

std::vector<std::string> numbers_of(const json& row) {
    std::vector<std::string> numbers;
    for (const auto& [key, value] : row.items()) {
        if (!shown_as_number(key)) continue;
        if (value.is_null()) {
            numbers.emplace_back(key == "share_percent" ? "-" : "(unknown)");
        } else if (key == "share_percent") {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f%%", value.get<double>());
            numbers.emplace_back(text);
        } else if (value.is_string()) {
            numbers.push_back(value.get<std::string>());
        } else {
            numbers.push_back(std::to_string(value.get<std::int64_t>()));
        }
    }
    return numbers;
}

class history_page : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto found = find_browser();
        if (!found) TALLYSCOPE_MISSING_INSTALL("no chromium on the PATH");
        browser_ = *found;
        const auto played = run_standin(
            {"--profile", profile_.string(), "run", TALLYSCOPE_HISTORY_SOURCE "/week.script"},
            folder_.path(), "week");
        ASSERT_EQ(played.status, 0) << played.errors;
        const auto written =
            run_standin({"--profile", profile_.string(), "history", "--html", page_.string()},
                        folder_.path(), "page");
        ASSERT_EQ(written.status, 0) << written.errors;
        page_text_ = contents(page_);
    }

    testing::test_folder folder_;
    const fs::path profile_ = folder_ / "profile";
    const fs::path page_ = folder_ / "history.html";
    fs::path browser_;
    std::string page_text_;
};

TEST_F(history_page, loads_without_a_console_message_and_draws_every_chart) {
    for (const char* outside : {"<script", " src=", "url(", "@import", "@font-face"})
        EXPECT_EQ(page_text_.find(outside), std::string::npos) << outside;
    const fs::path shot_file = folder_ / "page.png";
    const auto shown = run_browser(
        browser_, page_,
        {"--hide-scrollbars", "--force-device-scale-factor=1",
         "--window-size=" + std::to_string(window_width) + "," + std::to_string(window_height),
         "--screenshot=" + shot_file.string()},
        folder_.path());
    ASSERT_EQ(shown.status, 0) << shown.log;
    EXPECT_EQ(shown.log.find(":CONSOLE"), std::string::npos) << shown.log;

    const screenshot shot = read_png(shot_file);
    ASSERT_EQ(shot.width, window_width);
    ASSERT_EQ(shot.height, window_height);
    const auto places = chart_places(page_text_);
    ASSERT_EQ(places.size(), 7u);
    for (const auto& place : places) {
        ASSERT_LE(place.top + place.height, window_height) << place.title;
        const auto [inked, coloured] = shot.marks(place);
        // Titles and axes alone ink a chart; its data are drawn in colour.
        EXPECT_GT(inked, place.width * place.height / 50) << place.title;
        EXPECT_GT(coloured, 300) << place.title;
    }
    // Between the charts the page is blank: the regions above are the charts, not the page.
    const chart_place gap{"the gap between the first two charts",
                          places[0].left + places[0].width + 2, places[0].top,
                          places[1].left - places[0].left - places[0].width - 4, places[0].height};
    EXPECT_EQ(shot.marks(gap).first, 0);
}

// At a desktop's width and at a phone's, every chart lies within the screen and beside the
// others, and nothing makes the page wider than the screen (wide tables scroll in their place).
TEST_F(history_page, reads_at_a_desktop_and_a_phone_width) {
    const auto driver = find_page_driver();
    if (!driver) TALLYSCOPE_MISSING_INSTALL("no chromedriver or Python's selenium");
    const std::vector<int> widths = {window_width, 360};
    const auto laid_out = run_page_driver(*driver, page_, widths, folder_.path());
    ASSERT_EQ(laid_out.status, 0) << laid_out.log;
    const json layout = json::parse(laid_out.output);
    ASSERT_EQ(layout["widths"].size(), widths.size());
    for (const json& shown : layout["widths"]) {
        const double width = shown["width"].get<double>();
        SCOPED_TRACE("at " + std::to_string(static_cast<int>(width)) + " pixels");
        EXPECT_EQ(shown["console"].size(), 0u) << shown["console"].dump();
        EXPECT_LE(shown["scroll_width"].get<double>(), width);
        const json& charts = shown["charts"];
        ASSERT_EQ(charts.size(), 7u);
        for (std::size_t i = 0; i < charts.size(); ++i) {
            const json& chart = charts[i];
            EXPECT_GE(chart["left"].get<double>(), 0) << chart["title"];
            EXPECT_LE(chart["right"].get<double>(), width) << chart["title"];
            // Wide enough to read: at least a phone's width less its margins.
            EXPECT_GE(chart["right"].get<double>() - chart["left"].get<double>(),
                      std::min(width - 20, 600.0))
                << chart["title"];
            for (std::size_t j = 0; j < i; ++j) {
                const json& other = charts[j];
                const bool apart =
                    chart["left"] >= other["right"] || other["left"] >= chart["right"] ||
                    chart["top"] >= other["bottom"] || other["top"] >= chart["bottom"];
                EXPECT_TRUE(apart) << chart["title"] << " over " << other["title"];
            }
        }
    }
}

TEST_F(history_page, holds_in_its_tables_the_numbers_of_the_same_query_in_json) {
    const std::string marker = "<p>standin history ";
    const std::size_t at = page_text_.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::string words =
        page_text_.substr(at + marker.size(), page_text_.find("</p>", at) - at - marker.size());
    std::vector<std::string> arguments{"--profile", profile_.string(), "history"};
    std::istringstream split(words);
    for (std::string word; split >> word;) arguments.push_back(word);
    arguments.insert(arguments.end(), {"--format", "json"});
    const auto answered = run_standin(arguments, folder_.path(), "json");
    ASSERT_EQ(answered.status, 0) << answered.errors;
    const json document = json::parse(answered.output);

    const auto shown = run_browser(browser_, page_, {"--dump-dom"}, folder_.path());
    ASSERT_EQ(shown.status, 0) << shown.log;
    EXPECT_EQ(shown.log.find(":CONSOLE"), std::string::npos) << shown.log;
    const auto tables = elements(shown.output, "<table id=\"table-", "</table>");
    ASSERT_EQ(tables.size(), document["tables"].size());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const json& table = document["tables"][t];
        std::vector<json> rows(table["rows"].begin(), table["rows"].end());
        if (table.contains("total")) rows.push_back(table["total"]);
        const auto body_rows = elements(tables[t], "<tr>", "</tr>");
        // The first row holds the headings.
        ASSERT_EQ(body_rows.size(), rows.size() + 1) << table["title"];
        for (std::size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(elements(body_rows[r + 1], "<td class=\"n\"", "</td>"), numbers_of(rows[r]))
                << table["title"] << ", row " << r + 1;
    }
}

}  // namespace
}  // namespace tallyscope::testing
