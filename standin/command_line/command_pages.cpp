/*
 * Renders the command tables as help text on the stream the caller passes. Headings and usage
 * lines come from the table helpers, and option_help joins on the default. Two-column entries and
 * plain paragraphs both go through wrap_text, with help_width as the limit.
 */
#include "command_pages.h"

#include "text_wrap.h"

namespace tallyscope::standin {

namespace {

// Where an option's help begins when its heading is short enough to stand beside it.
constexpr std::size_t help_column = 24;

void write_entry(std::ostream& out, std::string_view heading, std::string_view text) {
    const std::string indent(help_column, ' ');
    std::string first = "  " + std::string(heading);
    // At least two blanks part heading and text, so a heading of up to 20 characters stays beside
    // its help: "--save-every SECONDS" is 20, 22 with its margin, and is padded to 24. A longer
    // one gets its own line and the text starts below it, at the same column.
    if (first.size() + 1 < help_column) {
        first.resize(help_column, ' ');
    } else {
        out << first << "\n";
        first = indent;
    }
    for (const auto& line : wrap_text(text, help_width, first, indent)) out << line << "\n";
}

void write_paragraph(std::ostream& out, std::string_view text) {
    for (const auto& line : wrap_text(text, help_width, "", "")) out << line << "\n";
}

}  // namespace

std::string option_help(const option_spec& option) {
    if (option.default_text.empty()) return option.help;
    return option.help + " Default: " + option.default_text + ".";
}

std::string command_usage_line(const command_spec& command) {
    // Empty for a command with neither options nor operands, such as demo; then no blank may trail
    // the name.
    const std::string operands = operands_usage(command);
    return "standin [OPTION]... " + command.name + (operands.empty() ? "" : " ") + operands;
}

void write_command_page(std::ostream& out, const command_spec& command) {
    out << "usage: " << command_usage_line(command) << "\n\n";
    write_paragraph(out, command.description);
    if (!command.options.empty()) {
        out << "\nOptions:\n";
        for (const auto& option : command.options)
            write_entry(out, option_heading(option), option_help(option));
    }
    out << "\nThe global options (--profile DIR and the others) are on standin --help.\n";
    out << "\nExamples:\n";
    for (const auto& example : command.examples) out << "  " << example << "\n";
}

void write_command_list(std::ostream& out) {
    for (const auto& command : commands()) write_entry(out, command.name, command.summary);
}

void write_global_options(std::ostream& out) {
    for (const auto& option : global_options())
        write_entry(out, option_heading(option), option_help(option));
}

}  // namespace tallyscope::standin
