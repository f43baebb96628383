/*
 * Holds what standin accepts as two tables, one of global options and one of commands, and turns
 * their rows into the headings and usage strings of the help. The make functions build the tables
 * from aggregate rows, with small helpers for choice and date values; the accessors build each
 * table at its first use and hand out the same one from then on. Parsed lines keep pointers to
 * these rows, so a table must not change once built. Editing a row changes both what the parser
 * accepts and what the help says.
 */
#include "command_table.h"

#include "history_choices.h"
#include "module_reports.h"

namespace tallyscope::standin {

namespace {

// Where the profile is when no --profile is given (see default_profile in program.cpp).
#if defined(_WIN32)
#define STANDIN_DEFAULT_PROFILE "%APPDATA%\\tallyscope-standin"
#else
// Words for the help only: the variables are not expanded here, so this text has to be kept in
// step with default_profile by hand.
#define STANDIN_DEFAULT_PROFILE                                                \
    "$XDG_CONFIG_HOME/tallyscope-standin (when it is an absolute path), else " \
    "~/.config/tallyscope-standin"
#endif

// The longest --save-every: a year.
constexpr std::int64_t longest_save_interval = 366LL * 24 * 3600;

// The words decide both what the parser accepts and how the value reads in a heading, where
// value_heading prints them in place of the name. The name still shows in messages: "--by" as the
// last word of a line gives "--by needs a PERIOD".
value_spec one_of(std::string name, std::vector<std::string> choices) {
    return {std::move(name), value_kind::choice, std::move(choices)};
}

// Takes the word lists of history_choices.h and copies their views into strings. The explicit
// vector is what picks the overload above; passing the span on would call this function again
// without end.
value_spec one_of(std::string name, std::span<const std::string_view> choices) {
    return one_of(std::move(name), std::vector<std::string>(choices.begin(), choices.end()));
}

// The formats differ by command, the name does not: report offers text and json, history csv as
// well. For report, --format=xml gives: --format takes text or json, not "xml".
value_spec format_of(std::vector<std::string> formats) {
    return one_of("FORMAT", std::move(formats));
}

// The parser checks the value with read_date, so a day that does not exist is refused before the
// command runs.
value_spec date(std::string name) { return {std::move(name), value_kind::date}; }

// The fields go by position: name, short letter or 0, values, default text, help. An empty value
// list makes a flag, which refuses "--quiet=1"; an empty default text adds no "Default:" sentence.
// Global options are recognized before and after the command name, but a command's own option of
// the same name would be found first there and hide the global one.
std::vector<option_spec> make_global_options() {
    // The --host-version row spells out the fields it does not use to reach the last,
    // may_be_empty: "--host-version=" is accepted with an empty text, while "--profile=" is
    // refused. Default texts are words for the reader: the parser records only options that were
    // given, so the code reading an option has to supply its default, and a change to one needs a
    // change to the other.
    return {
        {"--profile",
         0,
         {{"DIR", value_kind::folder}},
         STANDIN_DEFAULT_PROFILE,
         "The profile folder; its configuration store is DIR/configuration/foo_tallyscope.dll.cfg. "
         "The module is told the path exactly as given."},
        {"--module",
         0,
         {{"PATH", value_kind::path}},
         "foo_tallyscope.dll beside the standin program",
         "The module file to load."},
        {"--host-version",
         0,
         {{"TEXT", value_kind::text, {}, 0, 0, {}, true}},
         TALLYSCOPE_STANDIN_VERSION,
         "The version text the host reports."},
        {"--real-time",
         0,
         {},
         {},
         "Host time is real time: wait N takes N seconds. On Windows the module then talks to the "
         "system itself: its timer ticks through the message loop, its confirmation boxes are real "
         "windows, and the clock and the version record are the system's (clock and os fail)."},
        {"--no-history",
         0,
         {},
         {},
         "Records nothing of this command in the profile's listening history, DIR/history.sqlite."},
        {"--quiet",
         0,
         {},
         {},
         "demo: leaves out the narration, the comments of the demo's script, which are otherwise "
         "written to standard error as the demo reaches them."},
        {"--help", 'h', {}, {}, "Shows this text, or with a command the command's page."},
        {"--version", 'V', {}, {}, "Shows the stand-in's version."},
    };
}

// A row gives name, summary, operands, options, description and examples; an operand gives its
// value, then required, then many. The parser deals out words by position, so an operand listed
// after one marked many would never get a word, and a required one after a single optional one
// would be printed inside its brackets. The order of the rows is the order of the command list.
std::vector<command_spec> make_commands() {
    // Optional and repeated: "standin report" passes with no operand, "standin report total-times
    // status" with two. The parser does not compare them with the known names, so a misspelled one
    // gets through to the command.
    const operand_spec report_names{{"NAME", value_kind::report}, false, true};
    // Number ranges include both ends: --limit takes 0, which its help gives as all plays, but
    // --top needs a COUNT of at least 1. The two values of --top are read in the order listed, as
    // in "--top artists 5". What the help says about combinations, such as --import taking no
    // other option, is not checked by the parser, which accepts any mix of known options.
    return {
        {"run",
         "runs a session script against the module",
         {{{"FILE", value_kind::path}, true, false}},
         {},
         "Runs the session script FILE against the module, with the profile's configuration "
         "store. A FILE of - reads the script from standard input. The script commands are listed "
         "by standin --help.",
         {"standin run evening.script", "standin --profile /tmp/p run - < evening.script"}},
        {"demo",
         "runs the built-in demonstration session",
         {},
         {},
         "Runs the built-in demonstration session on a fresh temporary profile (or on --profile "
         "DIR, which must not hold a store yet). The comments of its script are written to "
         "standard error as it reaches them, to tell what happens; --quiet leaves them out.",
         {"standin demo", "standin --quiet demo"}},
        {"play",
         "plays audio files in host time and writes the reports",
         {{{"PATH", value_kind::path}, true, true}},
         {},
         "Plays audio files, and the audio files in folders at any depth, to their end one after "
         "another in host time, then writes the nine reports. The averages leave out the last "
         "track: the module samples a track when the next one starts. Exit status 3 when a path "
         "gave a file that could not be played (standard error says which and why) and the rest "
         "played; status 1, and no session, when none of the paths can be read.",
         {"standin play ~/Music/album", "standin play a.flac b.ogg"}},
        {"shell",
         "an interactive session in real time",
         {},
         {},
         "An interactive session in real time: script commands typed with line editing, history "
         "and Tab completion; confirmation boxes are asked in the terminal. help lists the "
         "commands; quit, Ctrl-D, a hang-up or SIGTERM ends the session and saves the store. "
         "Ctrl-C drops the line being typed, stops a wait and answers No to a question.",
         {"standin shell", "standin --profile ~/p shell"}},
        {"follow",
         "follows an MPRIS player and counts what it plays",
         {},
         {{"--player",
           0,
           {{"NAME", value_kind::text}},
           "the first player on the bus",
           "Follows the player whose bus name ends in NAME."},
          {"--save-every",
           0,
           {{"SECONDS",
             value_kind::number,
             {},
             1,
             longest_save_interval,
             "a whole number of seconds"}},
           "300",
           "Saves the store every SECONDS, besides at the end."}},
         "A session in real time that follows an MPRIS player on the session bus and counts what "
         "it plays. Typed lines take menu, answer and help; standin send runs menu commands from "
         "elsewhere, and standin report asks it for its reports. It ends, saving the store, on "
         "SIGTERM, SIGINT, SIGHUP or the end of the "
         "input.",
         {"standin follow", "standin follow --player vlc --save-every 60"}},
        {"send",
         "runs a menu command in the running follower",
         {{{"REPORT|MENU-PATH", value_kind::report}, false, false},
          {one_of("ANSWER", {"yes", "no"}), false, false}},
         {},
         "Runs a menu command in the running standin follow, over the session bus, and writes its "
         "console lines to standard output: a report by its name, as report takes it, or any "
         "command by its menu path below Help. yes or no answers the confirmation box it shows "
         "(No when not given). Without a path, shows the follower's menu.",
         {"standin send total-times",
          "standin send 'Tallyscope to console/Reset/Complete reset' yes", "standin send"}},
        {"report",
         "writes the module's reports from the profile's store",
         {report_names},
         {{"--format",
           0,
           {format_of({"text", "json"})},
           "text",
           "json writes one JSON object per report under its heading, keyed by its labels: counts "
           "as integers, decimals as numbers, durations as seconds beside their text, nan and inf "
           "as null with their text kept."}},
         "Writes the named reports of the module (all nine when none is named; a NAME such as "
         "total-times or \"Total times\", in any letter case) from the profile's store, and "
         "leaves the store exactly as it was: nothing is saved. The module still counts the look "
         "as a session in memory, so the session reports show one. While standin follow holds "
         "the profile, the follower's module writes them, as they stand.",
         {"standin report", "standin report total-times status",
          "standin report --format json total-events"}},
        {"history",
         "shows the profile's listening history",
         {},
         {{"--by",
           0,
           {one_of("PERIOD", history_period_words)},
           {},
           "A table of plays, time played and distinct tracks and artists per period, every "
           "period from the first with plays to the last."},
          {"--top",
           0,
           {one_of("WHAT", history_ranking_words),
            {"COUNT", value_kind::number, {}, 1, 1000000, "a number of rows"}},
           {},
           "A table of the top COUNT by plays, with their share of the time played."},
          {"--plays", 0, {}, {}, "A list of the last plays, newest first."},
          {"--limit",
           0,
           {{"COUNT", value_kind::number, {}, 0, 1000000, "a number of rows"}},
           "50",
           "How many plays --plays lists; 0 for all."},
          {"--since", 0, {date("DATE")}, {}, "Only plays from DATE on."},
          {"--until", 0, {date("DATE")}, {}, "Only plays up to DATE, included."},
          {"--utc",
           0,
           {},
           {},
           "Times and days in UTC, instead of the local time zone (TZ, else the system's)."},
          {"--artist",
           0,
           {{"TEXT", value_kind::text}},
           {},
           "Only plays whose artist holds TEXT (ignoring case)."},
          {"--album",
           0,
           {{"TEXT", value_kind::text}},
           {},
           "Only plays whose album holds TEXT (ignoring case)."},
          {"--title",
           0,
           {{"TEXT", value_kind::text}},
           {},
           "Only plays whose title holds TEXT (ignoring case)."},
          {"--format",
           0,
           {format_of({"text", "csv", "json"})},
           "text",
           "csv writes one table (RFC 4180), json one document with the query in it."},
          {"--html",
           0,
           {{"FILE", value_kind::path}},
           {},
           "Writes one self-contained page of charts and tables to FILE (- for standard output) "
           "instead."},
          {"--export",
           0,
           {{"FILE", value_kind::path}},
           {},
           "Writes the counted plays to FILE (- for standard output) as listens instead."},
          {"--as",
           0,
           {format_of({"listenbrainz"})},
           "listenbrainz",
           "What --export writes: ListenBrainz listens, one JSON object a line."},
          {"--import",
           0,
           {{"FILE", value_kind::path}},
           {},
           "Adds the plays of FILE (- for standard input) to the history instead: ListenBrainz "
           "listens (JSON Lines or one JSON array) or an Audioscrobbler .scrobbler.log (1.0 or "
           "1.1; a play rated S is a skipped one), told apart by what the file holds. A play "
           "already there (the same track started in the same second) is not added again; a line "
           "that cannot be read refuses the whole file, naming the line. Takes no other option."}},
         "Shows the profile's listening history (DIR/history.sqlite, one row for every track the "
         "stand-in played). Each --by, --top and --plays adds a table, --by month when none is "
         "given. Times are local, days split at local midnights. It only reads the history, which "
         "another standin may be writing meanwhile; --import alone writes it, holding the profile "
         "as a command that plays does.",
         {"standin history", "standin history --by week --top artists 5 --since 2026-01-01",
          "standin history --plays --limit 10 --artist bach",
          "standin history --html listening.html", "standin history --import listens.jsonl"}},
        {"help",
         "lists the commands, or shows a command's page",
         {{{"COMMAND", value_kind::command}, false, false}},
         {},
         "Lists the commands with what they do; with a COMMAND, shows its page, as standin "
         "COMMAND --help does.",
         {"standin help", "standin help history"}},
    };
}

// A choice shows its words: --by becomes "--by day|week|month|year", 24 characters, which is too
// long to stand beside its help and so gets its own line on the page.
std::string value_heading(const value_spec& value) {
    if (value.kind != value_kind::choice) return value.name;
    std::string joined;
    for (const auto& choice : value.choices) joined += (joined.empty() ? "" : "|") + choice;
    return joined;
}

}  // namespace

// The static local is built at the first call, once even when threads race for it, and stays until
// the program ends. Keep the result by reference: given_option points to these very rows, and a
// copy would have other addresses.
const std::vector<option_spec>& global_options() {
    static const std::vector<option_spec> table = make_global_options();
    return table;
}

const std::vector<command_spec>& commands() {
    static const std::vector<command_spec> table = make_commands();
    return table;
}

// Compares exactly, letter case included. The parser calls it for the first operand of a line and
// for the COMMAND of help, and turns null into an error message.
const command_spec* find_command(std::string_view name) {
    for (const auto& command : commands())
        if (command.name == name) return &command;
    return nullptr;
}

std::string option_heading(const option_spec& option) {
    // The braces make a string of four characters, so 'h' gives "-h, " and the whole heading "-h,
    // --help"; a short name of 0 gives no prefix.
    std::string heading = option.short_name ? std::string{'-', option.short_name, ',', ' '} : "";
    heading += option.name;
    for (const auto& value : option.values) heading += " " + value_heading(value);
    return heading;
}

// Optional operands nest, because a later word can be given only when the earlier ones are: send
// reads "[REPORT|MENU-PATH [yes|no]]". The count holds the brackets still open, which are closed
// together at the end.
std::string operands_usage(const command_spec& command) {
    std::string usage = command.options.empty() ? "" : "[OPTION]...";
    std::size_t optional = 0;
    for (const auto& operand : command.operands) {
        std::string word = value_heading(operand.value);
        if (!operand.required) {
            usage += (usage.empty() ? "[" : " [") + word;
            ++optional;
        } else {
            usage += (usage.empty() ? "" : " ") + word;
        }
        // A repeated optional operand closes its bracket at once, since the dots must follow it,
        // and so leaves the count. For report the text grows from "[OPTION]..." to "[OPTION]...
        // [NAME" with the count at 1, then to "[OPTION]... [NAME]..." with the count back at 0.
        // The required PATH of play gives "PATH..." and does not touch the count.
        if (operand.many) usage += (operand.required ? "..." : "]...");
        if (operand.many && !operand.required) --optional;
    }
    usage += std::string(optional, ']');
    return usage;
}

}  // namespace tallyscope::standin
