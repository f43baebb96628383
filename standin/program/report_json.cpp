/*
 * Turns the printed lines of each report into one JSON document. A reader per report takes the
 * lines in printed order, because a heading decides which group the later lines fall into. Each
 * line is split into label and value, and the value's text is probed for a number, a duration or
 * shares. Objects are ordered, so keys keep the order of the lines. The finished body is moved out
 * once, after the last line, and stored under the report's heading.
 */
#include "report_json.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tallyscope::standin {

namespace {

using json = nlohmann::ordered_json;

// The label of the reset stamp, which belongs to the whole report and not to its last group.
constexpr std::string_view reset_label = "last reset";
constexpr std::string_view non_finite[] = {"nan", "-nan", "inf", "-inf"};

// `characters` is a set, not a sequence: trimming "= " takes off any mix of equals signs and
// spaces. Text made of nothing else gives an empty view.
std::string_view trimmed(std::string_view text, std::string_view characters = " ") {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at the start of `text`: -?digits(.digits)?, or nan or inf; 0 when
// there is none.
std::size_t number_length(std::string_view text) {
    for (const auto word : non_finite)
        if (text.starts_with(word)) return word.size();
    std::size_t i = text.starts_with('-') ? 1 : 0;
    // Marks where the digits begin, so that a lone "-" counts as no number.
    const std::size_t digits = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == digits) return 0;
    // The point belongs to the number only when a digit follows: "5." has length 1, "5.2" has
    // length 3.
    if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
    }
    return i;
}

// A number's value: an integer, a decimal, or null for nan and inf.
json number_value(std::string_view text) {
    for (const auto word : non_finite)
        if (text == word) return nullptr;
    // strtoll and strtod need a terminated string, which a view into a longer line is not.
    const std::string digits(text);
    if (digits.find('.') == std::string::npos) return std::strtoll(digits.c_str(), nullptr, 10);
    return std::strtod(digits.c_str(), nullptr);
}

// A number alone, with nothing before or after it.
std::optional<std::string_view> whole_number(std::string_view text) {
    const std::size_t length = number_length(text);
    if (length == 0 || length != text.size()) return std::nullopt;
    return text;
}

// The seconds of a duration at the start of `text` ("0d 0h 3m 25s", "4m 0s") and its length.
std::optional<std::pair<std::int64_t, std::size_t>> duration_prefix(std::string_view text) {
    std::int64_t seconds = 0;
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        // Digits must have a unit after them, so a bare "25" is no duration.
        if (i == start || i >= text.size()) return std::nullopt;
        const std::int64_t amount =
            std::strtoll(std::string(text.substr(start, i - start)).c_str(), nullptr, 10);
        const char unit = text[i++];
        const std::int64_t scale = unit == 'd'   ? 86400
                                   : unit == 'h' ? 3600
                                   : unit == 'm' ? 60
                                   : unit == 's' ? 1
                                                 : 0;
        if (scale == 0) return std::nullopt;
        seconds += amount * scale;
        // Seconds end a duration: "0d 0h 3m 25s" gives 3 * 60 + 25 = 205 and length 12. Text that
        // stops at an earlier unit, such as "3m", is refused.
        if (unit == 's') return std::pair{seconds, i};
        if (i >= text.size() || text[i] != ' ') return std::nullopt;
        ++i;
    }
}

// Every number followed by % (a space between allowed) in `text`.
std::vector<json> percents_in(std::string_view text) {
    std::vector<json> found;
    for (std::size_t i = 0; i < text.size();) {
        // A number may not start inside another one: in "1.2.3%" the scan reads 1.2 and then
        // passes over the 3, so no share is found.
        const bool starts = i == 0 || !(is_digit(text[i - 1]) || text[i - 1] == '.');
        const std::size_t length = starts ? number_length(text.substr(i)) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        std::size_t after = i + length;
        if (after < text.size() && text[after] == ' ') ++after;
        if (after < text.size() && text[after] == '%')
            found.push_back(number_value(text.substr(i, length)));
        i += length;
    }
    return found;
}

// Shares and nothing else: "59 %", "33.3333333% / 66.6666667%".
bool only_percents(std::string_view text) {
    // Each round takes one share and the " / " after it. Success is returned only right after a %,
    // so empty text and text ending in " / " both fail.
    while (!text.empty()) {
        const std::size_t length = number_length(text);
        if (length == 0) return false;
        text.remove_prefix(length);
        if (text.starts_with(' ')) text.remove_prefix(1);
        if (!text.starts_with('%')) return false;
        text.remove_prefix(1);
        if (text.empty()) return true;
        if (!text.starts_with(" / ")) return false;
        text.remove_prefix(3);
    }
    return false;
}

// Adds nothing for an empty list; value_of relies on that to tell plain text from text with
// numbers in it.
void add_percents(json& object, const std::vector<json>& percents) {
    if (percents.size() == 1) object["percent"] = percents.front();
    if (percents.size() > 1) object["percents"] = percents;
}

// Tries the narrowest reading first. "4m 0s (12%)" becomes its text, seconds 240 and percent 12;
// "12 plays (40%)" becomes its text, value 12 and percent 40.
json value_of(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    if (const auto number = whole_number(text)) {
        const json value = number_value(*number);
        // A null here can only mean nan or inf, so the text is kept to tell which.
        if (!value.is_null()) return value;
        return json{{"value", nullptr}, {"text", std::string(text)}};
    }
    json object{{"text", std::string(text)}};
    std::string_view rest = text;
    if (const auto duration = duration_prefix(text)) {
        object["seconds"] = duration->first;
        rest.remove_prefix(duration->second);
    } else if (only_percents(text)) {
        add_percents(object, percents_in(text));
        return object;
    } else if (const std::size_t length = number_length(text);
               length > 0 && length < text.size() && text[length] == ' ') {
        object["value"] = number_value(text.substr(0, length));
        rest.remove_prefix(length);
    }
    add_percents(object, percents_in(rest));
    // Only the text is in the object, so nothing numeric was found and a plain string is enough.
    if (object.size() == 1) return std::string(text);
    return object;
}

// Adds `value` under `label`, or under "label 2", "label 3", ... when the label is taken.
void add_entry(json& object, const std::string& label, json value) {
    std::string key = label;
    for (int n = 2; object.contains(key); ++n) key = label + " " + std::to_string(n);
    object[key] = std::move(value);
}

// Collects one report: read() for each line in order, then take() once, which leaves the body
// moved from.
class report_reader {
  public:
    explicit report_reader(const std::string& name) : heading_(name) {}

    void read(std::string_view line) {
        if (line.starts_with('=')) {
            // The first heading names the report; a later one starts a part of it.
            const std::string name(trimmed(line, "= "));
            if (!headed_) {
                headed_ = true;
                heading_ = name;
                return;
            }
            group_ = name;
            body_[name] = json::object();
            return;
        }
        if (line.starts_with('-')) {
            const std::string_view inner = trimmed(line, "- ");
            if (inner.empty()) return;  // a rule
            // A line that opens with a dash but does not close with one is an entry, not a
            // heading; its leading dashes and spaces are dropped.
            if (!line.ends_with('-')) return entry(inner, false);
            if (inner.starts_with('[') && inner.ends_with(']')) {
                // The sum of the report's events ends its groups.
                group_.reset();
                return entry(inner.substr(1, inner.size() - 2), true);
            }
            group_ = std::string(inner);
            body_[*group_] = json::object();
            return;
        }
        if (line.starts_with('(') && line.ends_with(')'))
            return entry(line.substr(1, line.size() - 2), false);
        entry(line, false);
    }

    const std::string& heading() const noexcept { return heading_; }
    json take() { return std::move(body_); }

  private:
    // Parts the text at the first ": ", and looks for " = " only when there is none: "a: b = c"
    // has the label "a" and the value "b = c". Text with neither goes to the "lines" array.
    void entry(std::string_view text, bool whole_report) {
        std::size_t split = text.find(": ");
        std::size_t skip = 2;
        if (split == std::string_view::npos) {
            split = text.find(" = ");
            skip = 3;
        }
        json& into = whole_report || !group_ ? body_ : body_[*group_];
        if (split == std::string_view::npos) {
            if (!into.contains("lines")) into["lines"] = json::array();
            into["lines"].push_back(std::string(text));
            return;
        }
        const std::string label(text.substr(0, split));
        // The group stays open after the reset stamp. Adding to body_ may move its elements, so
        // `into` must not be used after this.
        json& target = label == reset_label ? body_ : into;
        add_entry(target, label, value_of(text.substr(split + skip)));
    }

    std::string heading_;
    bool headed_ = false;
    std::optional<std::string> group_;
    json body_ = json::object();
};

}  // namespace

std::string reports_as_json(const std::vector<printed_report>& reports) {
    json document = json::object();
    for (const auto& report : reports) {
        report_reader reader(report.name);
        for (const auto& line : report.lines) reader.read(line);
        add_entry(document, reader.heading(), reader.take());
    }
    // Bytes that are not valid UTF-8 are replaced in the output; the default handler would throw
    // and lose the whole document.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace tallyscope::standin
