/*
 * Writes the manual page as roff source, straight to the stream and in page order: fixed headings,
 * global options, a section per command, script commands and exit statuses. Text from the tables
 * goes through roff() on its way out, while the fixed text already carries its own escapes.
 */
#include "manual_page.h"

#include <string>
#include <string_view>

#include "command_pages.h"
#include "command_table.h"
#include "script_command.h"

namespace tallyscope::standin {

namespace {

// `text` as roff reads it literally: backslashes and dashes escaped, no line taken for a request.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A bare dash may be typeset as a hyphen; the escaped one stays a minus that can be
            // copied into a shell.
            out += "\\-";
        } else {
            out += c;
        }
    }
    // The zero-width \& keeps a leading dot or quote from starting a request: .x becomes \&.x.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

void tagged(std::ostream& out, std::string_view tag, std::string_view text) {
    // .TP takes the next line as the tag and what follows as its indented body, so the tag must
    // stay on one line.
    out << ".TP\n.B " << roff(tag) << "\n" << roff(text) << "\n";
}

void command_section(std::ostream& out, const command_spec& command) {
    std::string title = "STANDIN " + command.name;
    // toupper is defined only for unsigned char values and EOF, hence the inner cast.
    for (auto& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out << ".SH \"" << title << "\"\n.B " << roff(command_usage_line(command)) << "\n.PP\n"
        << roff(command.description) << "\n";
    for (const auto& option : command.options)
        tagged(out, option_heading(option), option_help(option));
    // .nf keeps each example on its own line until .fi; .RS and .RE indent them.
    out << ".PP\nExamples:\n.PP\n.nf\n.RS\n";
    for (const auto& example : command.examples) out << roff(example) << "\n";
    out << ".RE\n.fi\n";
}

}  // namespace

void write_manual_page(std::ostream& out) {
    // The version macro must be a string literal, as it is joined to its neighbours at compile
    // time.
    out << ".TH STANDIN 1 \"\" \"Tallyscope " TALLYSCOPE_STANDIN_VERSION "\" \"User Commands\"\n"
        << ".SH NAME\nstandin \\- runs the Tallyscope module in a stand-in for its player host\n"
        << ".SH SYNOPSIS\n.B standin\n[\\fIOPTION\\fR]... \\fICOMMAND\\fR [\\fIARGUMENT\\fR]...\n"
        << ".SH DESCRIPTION\n"
        << roff(program_description) << "\n"
        << ".PP\nThe options stand before or after the command, also as \\-\\-option=VALUE; "
           "\\-\\- ends them.\n"
        << ".SH OPTIONS\n";
    for (const auto& option : global_options())
        tagged(out, option_heading(option), option_help(option));
    for (const auto& command : commands()) command_section(out, command);
    out << ".SH \"SCRIPT COMMANDS\"\nOne a line; # starts a comment; \"quotes\" hold spaces.\n";
    for (const auto& row : script_command_rows())
        tagged(out, command_usage(row), command_help(row));
    out << ".SH \"EXIT STATUS\"\n" << roff(exit_statuses) << "\n";
}

}  // namespace tallyscope::standin
