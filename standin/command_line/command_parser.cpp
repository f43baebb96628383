/*
 * Turns the words of a command line into a command_line, with the command tables as its grammar.
 * The reader walks the words once: the first operand picks the command, later ones are stored, and
 * an option takes its values from the words after it by moving the shared position on. Option
 * values are checked as they are read, operands at the end, when all are known. The first mistake
 * fills error and stops the walk, so error has to be looked at before the rest is used. Results
 * hold copies of the words but point into the static tables.
 */
#include "command_parser.h"

#include <algorithm>
#include <charconv>

namespace tallyscope::standin {

namespace {

// "day, week, month or year".
std::string spoken_list(const std::vector<std::string>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i)
        text += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return text;
}

std::string quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

// What an empty value is called in a message, by its kind.
std::string_view empty_value(value_kind kind) {
    switch (kind) {
        case value_kind::folder:
            return "the folder name is empty";
        case value_kind::path:
            return "the file name is empty";
        default:
            return "the value is empty";
    }
}

// Why `word` cannot be `value`, for a message that begins with what it is the value of; empty
// when it can.
std::string value_problem(const value_spec& value, std::string_view word) {
    // The returned text is glued to the name of the option or operand, hence the leading colon or
    // blank: "--profile=" gives "--profile: the folder name is empty".
    if (word.empty() && !value.may_be_empty) return ": " + std::string(empty_value(value.kind));
    switch (value.kind) {
        case value_kind::number: {
            std::int64_t number = 0;
            const char* end = word.data() + word.size();
            const auto [stop, error] = std::from_chars(word.data(), end, number);
            // from_chars takes no leading blank or plus sign and reports overflow through error;
            // stop == end refuses trailing characters, as in "5x". For --save-every 0 the number
            // parses but is below low = 1, so the message tells the range, 1 to 31622400.
            if (error == std::errc() && stop == end && number >= value.low && number <= value.high)
                return {};
            return " takes " + value.number_noun + " from " + std::to_string(value.low) + " to " +
                   std::to_string(value.high) + ", not " + quoted(word);
        }
        case value_kind::date:
            if (read_date(word)) return {};
            return " takes a date as YYYY-MM-DD, not " + quoted(word);
        case value_kind::choice:
            if (std::find(value.choices.begin(), value.choices.end(), word) != value.choices.end())
                return {};
            return " takes " + spoken_list(value.choices) + ", not " + quoted(word);
        case value_kind::command:
            if (find_command(word)) return {};
            return " is no command: " + quoted(word);
        // Text, paths, folders and report names pass as they are; whether such a file or report
        // exists is not looked at here.
        default:
            return {};
    }
}

const option_spec* find_option(const std::vector<option_spec>& table, std::string_view word) {
    // A short name matches a word of exactly two characters, so -hV is not read as -h and -V. The
    // result points into the table, which must outlive it.
    for (const auto& option : table)
        if (option.name == word || (option.short_name && word.size() == 2 && word[0] == '-' &&
                                    word[1] == option.short_name))
            return &option;
    return nullptr;
}

class reader {
  public:
    explicit reader(std::span<const std::string> words) : words_(words) {}

    command_line read() {
        bool options_ended = false;
        for (next_ = 0; next_ < words_.size() && line_.error.empty(); ++next_) {
            const std::string& word = words_[next_];
            if (options_ended || word == "-" || !word.starts_with("-")) {
                operand(word);
            } else if (word == "--") {
                options_ended = true;
            } else {
                option(word);
            }
        }
        // Help and version must work on an incomplete line: "standin play --help" has no PATH and
        // would otherwise fail with "PATH is missing".
        if (line_.error.empty() && line_.command && !line_.global_flag("--help") &&
            !line_.global_flag("--version"))
            check_operands();
        return std::move(line_);
    }

  private:
    void fail(const command_spec* command, std::string_view problem) {
        if (line_.error.empty()) line_.error = usage_message(command, problem);
    }

    void operand(const std::string& word) {
        if (line_.command) {
            line_.arguments.operands.push_back(word);
            return;
        }
        line_.command = find_command(word);
        if (!line_.command)
            line_.error = "standin: unknown command " + word + " (see standin --help)";
    }

    void option(const std::string& word) {
        // Only long options split at "="; without one, npos makes substr keep the whole word.
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        // The command's own table goes first; before a command has been read, only the global one
        // is searched. Clearing owner for a global option makes its later errors point to standin
        // --help and sends it to globals below.
        const command_spec* owner = line_.command;
        const option_spec* found = owner ? find_option(owner->options, name) : nullptr;
        if (!found) {
            found = find_option(global_options(), name);
            if (!found) return fail(owner, "unknown option " + name);
            owner = nullptr;
        }
        given_option given{found, {}};
        if (found->values.empty() && equals != std::string::npos)
            return fail(owner, name + " takes no value, not " + quoted(word.substr(equals + 1)));
        for (std::size_t i = 0; i < found->values.size(); ++i) {
            const value_spec& value = found->values[i];
            std::string text;
            // An attached value fills the first place only: "--top=artists 5" takes 5 from the
            // next word. A next word is taken whatever it looks like, so "--profile --help" names
            // a folder "--help".
            if (i == 0 && equals != std::string::npos) {
                text = word.substr(equals + 1);
            } else if (next_ + 1 < words_.size()) {
                text = words_[++next_];
            } else {
                return fail(owner, name + " needs a " + value.name);
            }
            if (const auto problem = value_problem(value, text); !problem.empty())
                return fail(owner, name + problem);
            given.values.push_back(std::move(text));
        }
        (owner ? line_.arguments.options : line_.globals).push_back(std::move(given));
    }

    void check_operands() {
        const command_spec& command = *line_.command;
        const auto& operands = line_.arguments.operands;
        std::size_t next = 0;
        // Words are dealt to the specs in order. One marked many takes all that are left; an
        // optional one without a word is passed over, but the loop goes on so that a required one
        // after it is still reported. For "run a b", FILE takes a, and b is the unexpected word.
        for (const auto& spec : command.operands) {
            if (next >= operands.size()) {
                if (spec.required) return fail(&command, spec.value.name + " is missing");
                continue;
            }
            do {
                if (const auto problem = value_problem(spec.value, operands[next]);
                    !problem.empty())
                    return fail(&command, spec.value.name + problem);
                ++next;
            } while (spec.many && next < operands.size());
        }
        if (next < operands.size()) fail(&command, "unexpected word " + quoted(operands[next]));
    }

    std::span<const std::string> words_;
    std::size_t next_ = 0;
    command_line line_;
};

const given_option* last_given(const std::vector<given_option>& options, std::string_view name) {
    // Searching from the back lets the last use of a repeated option win. The long name from the
    // table is compared, so a given -h is found as "--help".
    const auto found = std::find_if(options.rbegin(), options.rend(),
                                    [&](const given_option& o) { return o.option->name == name; });
    return found == options.rend() ? nullptr : &*found;
}

std::optional<std::string> first_value(const given_option* given) {
    // A flag gives nothing here, like an option not given. The second value of --top has to be
    // read from the stored values.
    if (!given || given->values.empty()) return std::nullopt;
    return given->values.front();
}

}  // namespace

bool command_arguments::has(std::string_view name) const {
    return last_given(options, name) != nullptr;
}

std::optional<std::string> command_arguments::last(std::string_view name) const {
    return first_value(last_given(options, name));
}

bool command_line::global_flag(std::string_view name) const {
    return last_given(globals, name) != nullptr;
}

std::optional<std::string> command_line::global_value(std::string_view name) const {
    return first_value(last_given(globals, name));
}

command_line read_command_line(std::span<const std::string> words) { return reader(words).read(); }

std::string usage_message(const command_spec* command, std::string_view problem) {
    const std::string name = command ? command->name + " " : "";
    return "standin: " + (command ? command->name + ": " : "") + std::string(problem) +
           " (see standin " + name + "--help)";
}

std::optional<std::chrono::year_month_day> read_date(std::string_view text) {
    // The shape is settled first so that number() meets digits only, at fixed places: "2026-1-1"
    // already fails on its length.
    bool shaped = text.size() == 10;
    for (std::size_t i = 0; shaped && i < text.size(); ++i)
        shaped = i == 4 || i == 7 ? text[i] == '-' : text[i] >= '0' && text[i] <= '9';
    if (!shaped) return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t size) {
        unsigned value = 0;
        for (std::size_t i = from; i < from + size; ++i)
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        return value;
    };
    const std::chrono::year_month_day parsed{std::chrono::year(static_cast<int>(number(0, 4))),
                                             std::chrono::month(number(5, 2)),
                                             std::chrono::day(number(8, 2))};
    // ok() refuses days the calendar lacks: 2026-02-29 has the right shape, but 2026 is no leap
    // year.
    if (!parsed.ok()) return std::nullopt;
    return parsed;
}

}  // namespace tallyscope::standin
