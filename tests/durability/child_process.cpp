/*
 * Starts the standin program with posix_spawn, its three standard streams bound to files and its
 * environment merged from the test's own and the caller's additions. Waiting reaps the process
 * once and keeps its status, and from then on neither a signal nor a second wait goes to the
 * system, since the process id may already belong to another process. Output is read back from the
 * files, so it is sure to be complete only after the wait. The run function does these steps in
 * that order.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

// POSIX leaves this declaration to the program. It must stand outside the namespace to name the C
// library's variable.
extern char** environ;

namespace tallyscope::durability {

namespace {

namespace fs = std::filesystem;

// The test's environment with `extra` added, an entry of `extra` replacing one of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            // Compares up to and including the '=', so PATH=x replaces PATH but not PATH_INFO.
            // Every entry needs an '=': without one, npos + 1 becomes 0 and the empty prefix
            // matches every variable.
            return text.starts_with(e.substr(0, e.find('=') + 1));
        });
        if (!replaced) result.emplace_back(text);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged.
// The null at the end is how exec finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (auto& word : words) result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// A file that cannot be opened gives an empty string.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

child_process::child_process(const std::vector<std::string>& arguments, const fs::path& folder,
                             const std::string& name, const std::vector<std::string>& environment,
                             const fs::path& input, const fs::path& output)
    : output_(output.empty() ? folder / (name + ".stdout") : fs::path()),
      errors_(folder / (name + ".stderr")) {
    std::vector<std::string> words{TALLYSCOPE_STANDIN_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environment_with(environment);
    auto argv = pointers_to(words);
    auto envp = pointers_to(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1,
                                     output_.empty() ? output.c_str() : output_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Returns the error number and does not set errno, so `failed` goes into the exception. The
    // actions are destroyed first, on either path. A throwing constructor runs no destructor, so
    // kill() never sees the initial id of -1, which would signal every process it may.
    const int failed = posix_spawn(&id_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::system_error(failed, std::generic_category(), "cannot start " + words[0]);
}

child_process::~child_process() {
    // Killing alone would leave a zombie; the wait reaps it.
    if (!ended_) {
        kill();
        wait();
    }
}

void child_process::kill() {
    if (!ended_) ::kill(id_, SIGKILL);
}

int child_process::wait() {
    if (ended_) return status_;
    int raw = 0;
    // A signal that reaches the test may interrupt the wait, which is then taken up again.
    while (::waitpid(id_, &raw, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    // A child ended by SIGKILL, signal 9, gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
}

std::string child_process::standard_output() const {
    return output_.empty() ? std::string() : contents(output_);
}
std::string child_process::standard_error() const { return contents(errors_); }

bool under_valgrind() {
    // valgrind loads helpers of its own into the program it runs.
    const char* preloaded = std::getenv("LD_PRELOAD");
    return preloaded && std::strstr(preloaded, "/vgpreload_");
}

run_result run_standin(const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::string& name, const std::vector<std::string>& environment,
                       const fs::path& input, const fs::path& output) {
    child_process child(arguments, folder, name, environment, input, output);
    const int status = child.wait();
    return {status, child.standard_output(), child.standard_error()};
}

}  // namespace tallyscope::durability
