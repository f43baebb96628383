/*
 * Turns script text into checked commands, or into errors that carry a line number. parse_script
 * cuts the text into lines and hands each to parse_line, which splits it into words and looks the
 * first one up in the command table. read_arguments then passes every further word through the
 * converter for its parameter's kind, and follow_session checks the command against the session
 * state. A command is appended only when both succeed. The parse_state passed down holds what
 * earlier lines established, so lines must be parsed in script order.
 */
#include "script_parser.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <set>

#include "audio_track.h"
#include "script_tokens.h"

namespace tallyscope::standin {

namespace {

// A word converted, or what is wrong with it.
struct conversion {
    // Decides the outcome: read_arguments tests this member and returns error only when it is
    // empty, so a converter that refuses a word must leave it unset.
    std::optional<argument> value;
    std::string error;
};

using converter = conversion (*)(const command_parameter& param, const std::string& word,
                                 const parse_state& state);

// Builds the refusal most converters share, for example: NAME must be a number, not "loud". The
// expected part therefore has to read well after "must be".
conversion wrong(const command_parameter& param, std::string_view expected,
                 const std::string& word) {
    return {std::nullopt, std::string(param.name) + " must be " + std::string(expected) +
                              ", not \"" + word + "\""};
}

// For a word that can be one of two words only, whose parameter is named by them ("yes|no").
conversion not_either(std::string_view expected, const std::string& word) {
    return {std::nullopt, "expected " + std::string(expected) + ", not \"" + word + "\""};
}

// Digits only, so signs, blanks and an empty word are refused, while leading zeros pass: "007"
// gives 7.
std::optional<std::uint64_t> whole_number(std::string_view word, std::uint64_t max) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    // The word is all digits by now, so from_chars reads to its end and the end pointer needs no
    // check. A number too big for 64 bits comes back as an error in read.ec, not as a wrapped
    // value.
    const auto read = std::from_chars(word.data(), word.data() + word.size(), value);
    if (read.ec != std::errc() || value > max) return std::nullopt;
    return value;
}

// The character test keeps out exponents as well as "inf" and "nan", which from_chars would
// otherwise accept.
std::optional<double> decimal_number(std::string_view word) {
    if (word.empty() || word.find_first_not_of("+-.0123456789") != std::string_view::npos)
        return std::nullopt;
    // One sign at most: "+-5" is no number.
    if (word.front() == '+') {
        // from_chars takes a leading minus but no plus, so the plus is cut off here. A lone "+"
        // leaves nothing and is refused.
        word.remove_prefix(1);
        if (word.empty() || word.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto read =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    // The whole word must be used up: for "1.2.3" from_chars stops at the second dot, and the
    // pointer comparison refuses it.
    if (read.ec != std::errc() || read.ptr != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Exactly `count` whole numbers joined by dots, each at most `max`.
template <std::size_t count>
std::optional<std::array<std::uint64_t, count>> dotted(std::string_view word, std::uint64_t max) {
    std::array<std::uint64_t, count> parts{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t dot = word.find('.');
        // A dot must follow every part but the last. With four parts wanted, "1.2.3" fails at the
        // third, which has no dot after it, and "1.2.3.4.5" fails at the fourth, which has one.
        if ((dot == std::string_view::npos) != (i + 1 == count)) return std::nullopt;
        // Without a dot, substr takes all that is left. An empty part, as in "1..2", is refused by
        // whole_number.
        const auto part = whole_number(word.substr(0, dot), max);
        if (!part) return std::nullopt;
        parts[i] = *part;
        if (dot != std::string_view::npos) word.remove_prefix(dot + 1);
    }
    return parts;
}

std::string choice_list(const command_parameter& param) {
    std::string list;
    for (std::size_t i = 0; i < param.choices.size(); ++i) {
        // Three choices read "a, b or c": the second is preceded by a comma, the last by "or".
        if (i) list += i + 1 == param.choices.size() ? " or " : ", ";
        list += param.choices[i];
    }
    return list;
}

conversion to_whole(const command_parameter& param, const std::string& word, const parse_state&) {
    if (auto value = whole_number(word, param.max)) return {*value, {}};
    return wrong(param, "a whole number from 0 to " + std::to_string(param.max), word);
}

conversion to_seconds(const command_parameter& param, const std::string& word, const parse_state&) {
    const auto value = decimal_number(word);
    // Zero passes; a negative number gets the same message as a word that is no number.
    if (value && *value >= 0) return {*value, {}};
    return wrong(param, "a number of seconds, 0 or more", word);
}

conversion to_decibels(const command_parameter& param, const std::string& word,
                       const parse_state&) {
    if (auto value = decimal_number(word)) return {*value, {}};
    return wrong(param, "a number", word);
}

conversion to_text(const command_parameter&, const std::string& word, const parse_state&) {
    return {word, {}};
}

// Yields the position of the word in the parameter's choices, not the word itself, so reordering
// the choices in the table changes the value a command receives. Words are compared exactly, case
// included, and are tried before numbers.
conversion to_choice(const command_parameter& param, const std::string& word, const parse_state&) {
    for (std::size_t i = 0; i < param.choices.size(); ++i)
        if (param.choices[i] == word) return {std::uint64_t{i}, {}};
    // The highest number allowed is the last position, so three choices take 0 to 2. A choice
    // parameter needs at least one choice, as size() - 1 would wrap round for an empty list.
    if (param.numbered)
        if (auto index = whole_number(word, param.choices.size() - 1)) return {*index, {}};
    const std::string numbers =
        " (or its number, 0 to " + std::to_string(param.choices.size() - 1) + ")";
    return wrong(param, choice_list(param) + (param.numbered ? numbers : ""), word);
}

conversion to_on_off(const command_parameter&, const std::string& word, const parse_state&) {
    if (word == "on" || word == "off") return {word == "on", {}};
    return not_either("on or off", word);
}

conversion to_yes_no(const command_parameter&, const std::string& word, const parse_state&) {
    if (word == "yes" || word == "no") return {word == "yes", {}};
    return not_either("yes or no", word);
}

// A name defined before wins over a file of that name (audio_track.h).
conversion to_track(const command_parameter&, const std::string& word, const parse_state& state) {
    if (state.tracks.count(word) || names_audio_file(word)) return {word, {}};
    return {std::nullopt, "no track \"" + word + "\" is defined on an earlier line"};
}

conversion to_new_track(const command_parameter& param, const std::string& word,
                        const parse_state&) {
    if (!word.empty()) return {word, {}};
    return wrong(param, "a name", word);
}

conversion to_field(const command_parameter& param, const std::string& word, const parse_state&) {
    // Only the first = separates, so "a=b=c" is the field "a" with the value "b=c". The value may
    // be empty, the name may not.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    // Spaces within a name, as the album artist's field has one (a quoted word).
    if (equals == std::string::npos || name.empty() || name.front() == ' ' || name.back() == ' ' ||
        name.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_ ") !=
            std::string::npos)
        return wrong(param,
                     "a field name of letters, digits, _ and spaces between them, then = and the "
                     "value",
                     word);
    return {track_field{name, word.substr(equals + 1)}, {}};
}

conversion to_menu_path(const command_parameter& param, const std::string& word,
                        const parse_state&) {
    // These tests together rule out empty menu names: a slash at either end or two in a row would
    // leave one.
    if (!word.empty() && word.front() != '/' && word.back() != '/' &&
        word.find("//") == std::string::npos)
        return {word, {}};
    return wrong(param, "menu names below Help joined by /", word);
}

// Every fourth year, except full centuries that 400 does not divide: 2000 is a leap year, 1900 is
// not.
bool leap_year(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

conversion to_utc(const command_parameter& param, const std::string& word, const parse_state&) {
    constexpr std::string_view shape = "0000-00-00T00:00:00Z";
    // Each 0 in the shape stands for any digit, and every other character must match itself. The
    // length is compared first, so the loop never reads past the word.
    bool shaped = word.size() == shape.size();
    for (std::size_t i = 0; shaped && i < shape.size(); ++i)
        shaped = shape[i] == '0' ? word[i] >= '0' && word[i] <= '9' : word[i] == shape[i];
    if (!shaped) return wrong(param, "a UTC time such as 2011-03-07T14:05:09Z", word);
    // The shape check has already proved these positions to be digits, so whole_number cannot fail
    // here and its result is used untested. Four digits at most also fit 16 bits.
    auto field = [&](std::size_t at, std::size_t digits) {
        return static_cast<std::uint16_t>(
            *whole_number(std::string_view(word).substr(at, digits), 9999));
    };
    const utc_time time{field(0, 4),  field(5, 2),  field(8, 2),
                        field(11, 2), field(14, 2), field(17, 2)};
    constexpr unsigned month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before the table of days is used, as && stops at the first failure.
    // January gives (1 + 11) % 12 = 0 and December 23 % 12 = 11. For 2012-02-29 the limit is 28 +
    // 1, so it passes; a second of 60 does not.
    const bool valid = time.year >= 1601 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
                       time.day <= month_days[(time.month + 11) % 12] +
                                       (time.month == 2 && leap_year(time.year) ? 1 : 0) &&
                       time.hour < 24 && time.minute < 60 && time.second < 60;
    if (!valid) return wrong(param, "a valid date and time from the year 1601 on", word);
    return {time, {}};
}

conversion to_os_build(const command_parameter& param, const std::string& word,
                       const parse_state&) {
    // The maximum is the largest 32-bit value, so the casts below lose nothing.
    const auto parts = dotted<4>(word, 4294967295u);
    if (!parts) return wrong(param, "four whole numbers joined by dots, such as 2.6.1.7601", word);
    return {
        os_build{static_cast<std::uint32_t>((*parts)[0]), static_cast<std::uint32_t>((*parts)[1]),
                 static_cast<std::uint32_t>((*parts)[2]), static_cast<std::uint32_t>((*parts)[3])},
        {}};
}

conversion to_service_pack(const command_parameter& param, const std::string& word,
                           const parse_state&) {
    // Both parts are held to the 16-bit range, which the casts below rely on.
    const auto parts = dotted<2>(word, 65535);
    if (!parts) return wrong(param, "two whole numbers joined by a dot, such as 1.0", word);
    return {service_pack{static_cast<std::uint16_t>((*parts)[0]),
                         static_cast<std::uint16_t>((*parts)[1])},
            {}};
}

converter converter_for(arg_kind kind) {
    switch (kind) {
        case arg_kind::whole:
            return to_whole;
        case arg_kind::seconds:
            return to_seconds;
        case arg_kind::decibels:
            return to_decibels;
        case arg_kind::text:
            return to_text;
        case arg_kind::choice:
            return to_choice;
        case arg_kind::on_off:
            return to_on_off;
        case arg_kind::yes_no:
            return to_yes_no;
        case arg_kind::track:
            return to_track;
        case arg_kind::new_track:
            return to_new_track;
        case arg_kind::field:
            return to_field;
        case arg_kind::menu_path:
            return to_menu_path;
        case arg_kind::utc:
            return to_utc;
        case arg_kind::os_build:
            return to_os_build;
        case arg_kind::service_pack:
            return to_service_pack;
    }
    return nullptr;  // not reached: every kind has its case, which -Wswitch checks
}

// The arguments of one line, or the first thing wrong with them.
std::string read_arguments(const command_row& row, const std::vector<std::string>& words,
                           const parse_state& state, script_command& command) {
    // Word 0 is the command's name, so the arguments begin at 1.
    std::size_t next = 1;
    for (const auto& param : row.args) {
        const bool repeated = param.repeated;
        if (next >= words.size()) {
            // Stops at the first parameter left without a word, without looking at those after it.
            // A required parameter behind an optional one would go unnoticed, so the table must
            // list required ones first.
            if (param.optional || repeated) break;
            return "expected " + std::string(param.name) + " (usage: " + command_usage(row) + ")";
        }
        // A repeated parameter takes all the words that remain, so it has to be the last of its
        // row. Having none is allowed, as the test above ends the loop first.
        do {
            const auto converted = converter_for(param.kind)(param, words[next], state);
            if (!converted.value) return converted.error;
            command.args.push_back(*converted.value);
            ++next;
        } while (repeated && next < words.size());
    }
    // Words left over once every parameter is served are an error, not ignored.
    if (next < words.size())
        return "unexpected \"" + words[next] + "\" (usage: " + command_usage(row) + ")";
    return {};
}

// Follows the session through the line; the error, if the line does not fit.
std::string follow_session(const command_row& row, std::size_t line, parse_state& state,
                           std::vector<script_command>& commands) {
    // Each case returns its error before it changes anything, so a refused line leaves the session
    // state as it was.
    switch (row.session) {
        case session_use::starts:
            if (state.running) return "a session is running already; quit it first";
            state.running = true;
            break;
        case session_use::ends:
            if (!state.running) return "no session is running";
            state.running = false;
            break;
        case session_use::needs_running:
            // The implied start goes into the list before parse_line appends the command itself,
            // which makes it run first. It bears the same line number and is marked as implied.
            if (!state.running) commands.push_back({find_command_row("start"), {}, line, true});
            state.running = true;
            break;
        case session_use::needs_stopped:
            if (state.running) return "only between sessions; quit first";
            break;
        case session_use::none:
            break;
    }
    return {};
}

}  // namespace

void parse_line(std::string_view content, std::size_t line, parse_state& state,
                parsed_script& script) {
    auto tokens = tokenize_line(content);
    if (!tokens.error.empty()) {
        script.errors.push_back({line, tokens.error});
        return;
    }
    if (tokens.words.empty()) return;
    const command_row* row = find_command_row(tokens.words.front());
    if (!row) {
        script.errors.push_back({line, "unknown command \"" + tokens.words.front() + "\""});
        return;
    }
    script_command command{row, {}, line, false};
    // Arguments come before the session: a line with a bad argument must neither start a session
    // nor add an implied start. As a refused line changes no state, later lines that count on it
    // may be reported too.
    std::string error = read_arguments(*row, tokens.words, state, command);
    if (error.empty()) error = follow_session(*row, line, state, script.commands);
    if (!error.empty()) {
        script.errors.push_back({line, std::string(row->name) + ": " + error});
        return;
    }
    // The name is taken from the first argument whatever the parameter's position, so a row that
    // defines a track must have the new name as its first parameter.
    for (const auto& param : row->args)
        if (param.kind == arg_kind::new_track)
            state.tracks.insert(std::get<std::string>(command.args.front()));
    script.commands.push_back(std::move(command));
}

parsed_script parse_script(std::string_view text) {
    parsed_script script;
    parse_state state;
    std::size_t line = 0;
    if (text.starts_with(utf8_byte_order_mark)) text.remove_prefix(utf8_byte_order_mark.size());
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        // When no line feed is left, end is npos and substr yields the rest. A line feed at the
        // very end of the text opens no further line.
        parse_line(text.substr(0, end), line, state, script);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    // The implied quit bears the number of the last line read.
    if (state.running) script.commands.push_back({find_command_row("quit"), {}, line, true});
    return script;
}

}  // namespace tallyscope::standin
