/*
 * Builds the command line and the child's options separately, so that a run to the end and a
 * process the test can kill start the program the same way.
 */
#include "standin_process.h"

namespace tallyscope::durability {

namespace fs = std::filesystem;

testing::child_options standin_options(const fs::path& folder, const std::string& name,
                                       const std::vector<std::string>& environment,
                                       const fs::path& input, const fs::path& output) {
    testing::child_options options = testing::child_options::in_folder(folder, name);
    // An empty path keeps the output file that in_folder set; a given one, such as /dev/full,
    // replaces it.
    if (!output.empty()) options.output_file = output;
    options.input_file = input;
    testing::add_variables(options.environment, environment);
    return options;
}

std::vector<std::string> standin_command(const std::vector<std::string>& arguments) {
    // The program's path is fixed at build time and must be the first word, ahead of the
    // arguments.
    std::vector<std::string> words{TALLYSCOPE_STANDIN_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

run_result run_standin(const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::string& name, const std::vector<std::string>& environment,
                       const fs::path& input, const fs::path& output) {
    return testing::run_command(standin_command(arguments),
                                standin_options(folder, name, environment, input, output),
                                std::nullopt);
}

}  // namespace tallyscope::durability
