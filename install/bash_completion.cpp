/*
 * Turns the command tables into a bash completion script. Four generated shell functions hold the
 * tables as case statements, and a fixed function, _standin, walks the words typed so far to find
 * the command, the operand count and any option still awaiting a value, then calls the helper that
 * fits. The patterns built here must agree with the keys _standin passes; the first match wins.
 */
#include "bash_completion.h"

#include <string>
#include <vector>

#include "command_table.h"
#include "module_reports.h"

namespace tallyscope::standin {

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::vector<std::string> command_names() {
    std::vector<std::string> names;
    for (const auto& command : commands()) names.push_back(command.name);
    return names;
}

std::vector<std::string> option_names(const std::vector<option_spec>& options) {
    std::vector<std::string> names;
    for (const auto& option : options) {
        names.push_back(option.name);
        // A zero short_name means there is none. The braces make two characters, such as -v; with
        // parentheses '-' would be taken as a count of 45.
        if (option.short_name) names.push_back(std::string{'-', option.short_name});
    }
    return names;
}

// The shell code that completes a value of `value`'s kind; empty when nothing is offered.
std::string completer(const value_spec& value) {
    const auto words = [](const std::vector<std::string>& list) {
        // compgen splits the list at whitespace, so a word holding a space would be offered as
        // two. The helpers see $cur, a local of _standin, through bash's dynamic scoping.
        return "COMPREPLY=($(compgen -W \"" + joined(list) + "\" -- \"$cur\"))";
    };
    switch (value.kind) {
        case value_kind::path:
            return "_filedir";
        case value_kind::folder:
            return "_filedir -d";
        case value_kind::choice:
            return words(value.choices);
        case value_kind::report:
            return words(report_short_names());
        case value_kind::command:
            return words(command_names());
        default:
            return {};
    }
}

// A case branch: `pattern) code ;;`.
void branch(std::ostream& out, const std::string& pattern, const std::string& code) {
    out << "    " << pattern << ") " << (code.empty() ? ":" : code) << " ;;\n";
}

void option_branches(std::ostream& out, const std::string& command,
                     const std::vector<option_spec>& options,
                     void (*each)(std::ostream&, const std::string&, const option_spec&)) {
    for (const auto& option : options) each(out, command, option);
}

void arity_branch(std::ostream& out, const std::string& command, const option_spec& option) {
    // An option without values gets no branch and falls to the closing `*) echo 0`; one with two
    // gets `echo 2`.
    if (!option.values.empty())
        branch(out, command + ":" + option.name, "echo " + std::to_string(option.values.size()));
}

void value_branch(std::ostream& out, const std::string& command, const option_spec& option) {
    for (std::size_t i = 0; i < option.values.size(); ++i)
        branch(out, command + ":" + option.name + ":" + std::to_string(i),
               completer(option.values[i]));
}

}  // namespace

void write_bash_completion(std::ostream& out) {
    out << "# bash completion of standin, made at build time from its command tables.\n\n";

    out << "# How many values OPTION takes after COMMAND.\n_standin_arity() {\n    case $1:$2 in\n";
    for (const auto& command : commands())
        option_branches(out, command.name, command.options, arity_branch);
    // Global options match after any command or none; they come last so that a command's own
    // option of the same name wins.
    option_branches(out, "*", global_options(), arity_branch);
    out << "    *) echo 0 ;;\n    esac\n}\n\n";

    out << "# Completes value INDEX of OPTION after COMMAND.\n_standin_value() {\n"
           "    case $1:$2:$3 in\n";
    for (const auto& command : commands())
        option_branches(out, command.name, command.options, value_branch);
    option_branches(out, "*", global_options(), value_branch);
    out << "    esac\n}\n\n";

    out << "# Completes operand INDEX of COMMAND.\n_standin_operand() {\n    case $1:$2 in\n";
    // Until a command is typed the first argument is empty, so the key begins with the colon.
    branch(out, ":*", completer({"COMMAND", value_kind::command}));
    for (const auto& command : commands())
        for (std::size_t i = 0; i < command.operands.size(); ++i) {
            const auto& operand = command.operands[i];
            // A repeating operand takes every index from its position on: after one plain operand
            // the patterns end in :0 and :*, and index 5 matches the latter. Later branches could
            // not match, hence the break.
            const std::string index = operand.many ? "*" : std::to_string(i);
            branch(out, command.name + ":" + index, completer(operand.value));
            if (operand.many) break;
        }
    out << "    esac\n}\n\n";

    out << "# The options after COMMAND.\n_standin_options() {\n    case $1 in\n";
    const std::string globals = joined(option_names(global_options()));
    // Only one branch runs, so each of these repeats the globals; a command without options of its
    // own falls to the last branch.
    for (const auto& command : commands())
        if (!command.options.empty())
            branch(out, command.name,
                   "echo \"" + joined(option_names(command.options)) + " " + globals + "\"");
    branch(out, "*", "echo \"" + globals + "\"");
    out << "    esac\n}\n\n";

    // If --opt takes two values, then in `standin cmd --opt a` plus a word being typed, cword is 4
    // and --opt is word 2: 2 + 2 reaches 4, and index is 4 - 2 - 1 = 1, the second value. With
    // --opt=a the first value sits in the option's own word, so arity drops by one and index rises
    // by one. _init_completion and _filedir come from the bash-completion package.
    out << R"bash(_standin() {
    local cur prev words cword split
    _init_completion -s || return

    # The command, the operands before the word, and the option whose value the word is.
    local i arity command="" ended="" operands=0 option="" index=0
    for ((i = 1; i < cword; i++)); do
        if [[ $ended ]]; then
            ((operands++))
            continue
        fi
        case ${words[i]} in
        --) ended=1 ;;
        -?*)
            arity=$(_standin_arity "$command" "${words[i]%%=*}")
            [[ ${words[i]} == *=* ]] && ((arity > 0)) && ((arity--))
            if ((i + arity >= cword && arity > 0)); then
                option=${words[i]%%=*}
                index=$((cword - i - 1))
                [[ ${words[i]} == *=* ]] && ((index++))
                break
            fi
            ((i += arity))
            ;;
        -) ((operands++)) ;;
        *)
            if [[ $command ]]; then
                ((operands++))
            else
                command=${words[i]}
            fi
            ;;
        esac
    done

    if [[ $split == true ]]; then
        _standin_value "$command" "$prev" 0
    elif [[ $option ]]; then
        _standin_value "$command" "$option" "$index"
    elif [[ ! $ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_standin_options "$command")" -- "$cur"))
    else
        _standin_operand "$command" "$operands"
    fi
} &&
    complete -F _standin standin
)bash";
}

}  // namespace tallyscope::standin
