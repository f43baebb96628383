/*
 * Completes the word that ends at the cursor. complete_line finds where that word begins, has it
 * and the words before it tokenized, gathers candidates from the command names or from the row of
 * the line's first word, and keeps those that begin with what was typed. Candidates are plain text
 * throughout; quotes and escapes are added only when the result is written back.
 * menu_command_paths prepares the slash-separated paths from which menu candidates are cut.
 * Nothing is kept between calls, and file candidates are read from the disk each time.
 */
#include "shell_completion.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "audio_track.h"
#include "script_command.h"
#include "script_tokens.h"
#include "track_field_names.h"

namespace tallyscope::standin {

namespace {

struct candidate {
    std::string word;
    // False for a folder, a submenu or a field's "=": no space or closing quote is then added, so
    // typing goes on in the same word.
    bool complete;  // nothing more can follow it in the same word
};
using candidates = std::vector<candidate>;

// The word being typed: where it begins, and whether a quote is open in it.
struct typed_word {
    std::size_t start = 0;
    bool quote_open = false;
    bool in_comment = false;
};

typed_word find_typed_word(std::string_view line) {
    typed_word typed;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (typed.quote_open) {
            // An escaped quote does not close the word, so the character after the backslash is
            // skipped along with it.
            const bool escape =
                c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\');
            if (escape) ++i;
            if (!escape && c == '"') typed.quote_open = false;
        } else if (c == ' ' || c == '\t') {
            in_word = false;
        } else if (c == '#') {
            // Reached only outside quotes: a # within a quoted word is ordinary text.
            typed.in_comment = true;
            return typed;
        } else {
            if (!in_word) typed.start = i;
            in_word = true;
            typed.quote_open = c == '"';
        }
    }
    // After a blank, or on an empty line, the typed word is empty and begins at the cursor, so
    // every candidate for that place fits.
    if (!in_word) typed.start = line.size();
    return typed;
}

// Outside quotes these characters would end the word, begin a comment or open a quote.
bool needs_quotes(std::string_view word) {
    return word.find_first_of(" \t#\"") != std::string_view::npos;
}

// `word` as the script language reads it, closed when it is complete.
std::string written(std::string_view word, bool quoted, bool complete) {
    if (!quoted) return std::string(word) + (complete ? " " : "");
    std::string text = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    // An incomplete word keeps its quote open: the folder "my songs/" is written without a closing
    // quote, so that a file name can follow.
    return text + (complete ? "\" " : "");
}

void add_words(candidates& out, const auto& words) {
    for (const auto& word : words) out.push_back({std::string(word), true});
}

// Menu paths complete a level at a time: "Tallyscope to console/" before what lies below it.
void add_menu_paths(candidates& out, const std::vector<std::string>& paths,
                    std::string_view typed) {
    for (const auto& path : paths) {
        if (!path.starts_with(typed)) continue;
        // The search starts where the typed text ends, so a slash already typed is passed over:
        // for the path "A/B/C", typing "A" offers "A/" and typing "A/" offers "A/B/".
        const std::size_t slash = path.find('/', typed.size());
        if (slash == std::string::npos)
            out.push_back({path, true});
        else
            out.push_back({path.substr(0, slash + 1), false});
    }
}

// Folders and audio files below the folder that `typed` names so far.
void add_files(candidates& out, std::string_view typed) {
    namespace fs = std::filesystem;
    // The folder part is kept exactly as typed and put before each name, because complete_line
    // drops candidates that do not begin with the typed word. "music/ro" splits into "music/" and
    // "ro".
    const std::size_t slash = typed.rfind('/');
    const std::string folder_part(slash == std::string_view::npos ? ""
                                                                  : typed.substr(0, slash + 1));
    const std::string_view name_part =
        slash == std::string_view::npos ? typed : typed.substr(slash + 1);
    candidates found;
    // With an error code instead of exceptions, a folder that cannot be opened simply offers
    // nothing, and a failure midway keeps the entries found so far.
    std::error_code error;
    fs::directory_iterator entries(folder_part.empty() ? fs::path(".") : fs::path(folder_part),
                                   fs::directory_options::skip_permission_denied, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // Hidden entries are offered only once the name typed begins with a dot.
        if (!name.starts_with(name_part) || (name.starts_with(".") && !name_part.starts_with(".")))
            continue;
        // Kept apart from the loop's error, so that one entry whose kind cannot be read does not
        // end the listing.
        std::error_code kind_error;
        if (entries->is_directory(kind_error))
            found.push_back({folder_part + name + "/", false});
        else if (names_audio_file(name))
            found.push_back({folder_part + name, true});
    }
    // A folder lists its entries in no particular order.
    std::sort(found.begin(), found.end(),
              [](const candidate& a, const candidate& b) { return a.word < b.word; });
    out.insert(out.end(), found.begin(), found.end());
}

// What may stand as the argument-th word (from 1) after the command `name`.
candidates argument_candidates(std::string_view name, std::size_t argument, std::string_view typed,
                               const completion_sources& sources) {
    candidates out;
    if (name == "help") {
        if (argument == 1) add_words(out, sources.commands);
        return out;
    }
    const command_row* row = find_command_row(name);
    if (!row || row->args.empty()) return out;
    // Arguments count from 1, the row's parameters from 0. Past the end, a repeated last parameter
    // serves all further words: with two parameters, argument 5 gives index 4, which becomes 1.
    std::size_t index = argument - 1;
    if (index >= row->args.size()) {
        if (!row->args.back().repeated) return out;
        index = row->args.size() - 1;
    }
    const command_parameter& param = row->args[index];
    static constexpr std::string_view on_off[] = {"on", "off"};
    static constexpr std::string_view yes_no[] = {"yes", "no"};
    switch (param.kind) {
        case arg_kind::choice:
            add_words(out, param.choices);
            break;
        case arg_kind::on_off:
            add_words(out, on_off);
            break;
        case arg_kind::yes_no:
            add_words(out, yes_no);
            break;
        case arg_kind::menu_path:
            add_menu_paths(out, sources.menu_paths, typed);
            break;
        case arg_kind::track:
            add_words(out, sources.tracks);
            add_files(out, typed);
            break;
        case arg_kind::field:
            // The name and its "=", after which the value is typed.
            for (const auto field : track_field_names)
                out.push_back({std::string(field) + "=", false});
            break;
        default:
            break;
    }
    return out;
}

// Needs at least one word. Each word can only shorten the result, which ends up empty when the
// words have no common start.
std::string shared_start(const std::vector<std::string>& words) {
    std::string shared = words.front();
    for (const auto& word : words) {
        const auto differ = std::mismatch(shared.begin(), shared.end(), word.begin(), word.end());
        shared.erase(differ.first, shared.end());
    }
    return shared;
}

}  // namespace

completion complete_line(std::string_view before_cursor, const completion_sources& sources) {
    const typed_word typed = find_typed_word(before_cursor);
    if (typed.in_comment) return {};
    const std::string_view raw = before_cursor.substr(typed.start);
    // The number of earlier words is also the argument's number, as the command itself is one of
    // them: in "help st" there is one, so "st" is argument 1.
    const auto earlier = tokenize_line(before_cursor.substr(0, typed.start)).words;
    // A quote still open is closed for the tokenizer, which then gives the word without its
    // quotes, ready to compare with the candidates.
    const auto current = tokenize_line(std::string(raw) + (typed.quote_open ? "\"" : "")).words;
    const std::string word = current.empty() ? std::string() : current.front();

    candidates found;
    if (earlier.empty())
        add_words(found, sources.commands);
    else
        found = argument_candidates(earlier.front(), earlier.size(), word, sources);

    std::set<std::string> seen;
    std::vector<std::string> fitting;
    bool complete = false;
    for (const auto& c : found) {
        // Duplicates must go before the fits are counted: several menu paths yield the same
        // submenu, and a track may share its name with a file. The first of them is kept.
        if (!c.word.starts_with(word) || !seen.insert(c.word).second) continue;
        fitting.push_back(c.word);
        // Used only when a single word fits, so the value left by the last one added is the right
        // one.
        complete = c.complete;
    }
    if (fitting.empty()) return {};
    const bool quoted = raw.starts_with("\"");
    if (fitting.size() == 1)
        return {raw.size(),
                written(fitting.front(), quoted || needs_quotes(fitting.front()), complete),
                {}};
    // Every fitting word begins with the typed one, so the shared start is never shorter than it.
    const std::string shared = shared_start(fitting);
    // The choices are shown without the folders or submenus that the typed word has passed.
    const std::size_t passed = word.rfind('/') + 1;
    // For "music/ro" six characters are cut, and "music/rock/" is listed as "rock/". Without a
    // slash, npos + 1 wraps to 0 and nothing is cut.
    for (auto& choice : fitting) choice.erase(0, passed);
    return {raw.size(), written(shared, quoted || needs_quotes(shared), false), fitting};
}

std::vector<std::string> menu_command_paths(const std::vector<std::string>& menu_lines) {
    constexpr std::string_view checked = "[x] ";
    constexpr std::string_view disabled = " (disabled)";
    std::vector<std::string> paths;
    std::vector<std::string> names;  // of the groups above the line
    // Starts at 1 because the first line is the root of the menu, which the paths leave out.
    for (std::size_t i = 1; i < menu_lines.size(); ++i) {
        std::string_view line = menu_lines[i];
        // Two spaces make a level. The indentation must go first, since the check mark is looked
        // for at the start of what remains.
        const std::size_t depth = line.find_first_not_of(' ') / 2;
        line.remove_prefix(depth * 2);
        if (line.starts_with(checked)) line.remove_prefix(checked.size());
        if (line.ends_with(disabled)) line.remove_suffix(disabled.size());
        // Keeps only the names above this level: a line at depth 3 keeps two, so the groups of a
        // branch already left drop out.
        names.resize(depth > 0 ? depth - 1 : 0);
        names.emplace_back(line);
        // A line is a group when the next one is deeper. It gives no path itself, but its name
        // stays in names for the lines below it.
        const bool group =
            i + 1 < menu_lines.size() && menu_lines[i + 1].find_first_not_of(' ') / 2 > depth;
        if (group) continue;
        std::string path;
        for (const auto& name : names) path += (path.empty() ? "" : "/") + name;
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace tallyscope::standin
