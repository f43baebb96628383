// The standin program as a process of its own on Windows, through the Windows tests' process.

#include "child_process.h"
#include "windows_process.h"

namespace tallyscope::durability {

namespace {

// Takes the text to be in the native narrow encoding, which is how a path reads a std::string.
std::wstring wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

}  // namespace

// Standard input is empty on Windows, whatever `input` names.
child_process::child_process(const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder, const std::string& name,
                             const std::vector<std::string>& environment,
                             const std::filesystem::path&, const std::filesystem::path& output)
    : output_(output.empty() ? folder / (name + ".stdout") : output),
      errors_(folder / (name + ".stderr")) {
    // Holds the arguments alone, as the program is passed separately below.
    std::vector<std::wstring> words;
    for (const auto& argument : arguments) words.push_back(wide(argument));
    windows_tests::environment_changes changes;
    for (const auto& entry : environment) {
        // Splits at the first '=', so A=b=c sets A to b=c.
        const std::size_t equals = entry.find('=');
        changes[wide(entry.substr(0, equals))] = wide(entry.substr(equals + 1));
    }
    process_ = std::make_unique<windows_tests::windows_process>(
        TALLYSCOPE_STANDIN_PROGRAM, words, folder, wide(name), changes, output_);
    id_ = process_->id();
}

// Defined here, where windows_process is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
child_process::~child_process() = default;

void child_process::kill() {
    // Does nothing once wait() has seen the end.
    if (!ended_) process_->end();
}

int child_process::wait() {
    // The status is fetched once and kept, so later calls return the same value without asking the
    // process again.
    if (!ended_) {
        status_ = static_cast<int>(process_->wait());
        ended_ = true;
    }
    return status_;
}

// Asks the process object, which was given the path of the output file, rather than opening that
// file here.
std::string child_process::standard_output() const { return process_->standard_output(); }
std::string child_process::standard_error() const { return process_->standard_error(); }

bool under_valgrind() { return false; }

run_result run_standin(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::string>& environment,
                       const std::filesystem::path& input, const std::filesystem::path& output) {
    child_process child(arguments, folder, name, environment, input, output);
    // The wait comes first so that both texts are read after the program has written all of its
    // output.
    const int status = child.wait();
    return {status, child.standard_output(), child.standard_error()};
}

}  // namespace tallyscope::durability
