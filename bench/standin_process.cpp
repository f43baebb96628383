#include "standin_process.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

namespace tallyscope::bench {

namespace {

std::string setting(const char* variable, const char* built) {
    if (const char* value = std::getenv(variable); value && *value) return value;
    return built;
}

#if defined(TALLYSCOPE_STANDIN_PROGRAM)
constexpr const char* built_program = TALLYSCOPE_STANDIN_PROGRAM;
#else
constexpr const char* built_program = "";
#endif
#if defined(TALLYSCOPE_MODULE_FILE)
constexpr const char* built_module = TALLYSCOPE_MODULE_FILE;
#else
constexpr const char* built_module = "";
#endif

double child_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

std::string standin_program() { return setting("TALLYSCOPE_STANDIN", built_program); }

std::string standin_module() { return setting("TALLYSCOPE_MODULE", built_module); }

std::string standin_command() {
    std::string command = "exec " + shell_quoted(standin_program());
    if (const std::string module = standin_module(); !module.empty())
        command += " --module " + shell_quoted(module);
    return command;
}

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::optional<timed_run> run_timed(const std::string& command) {
    const double cpu_before = child_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (status != 0) return std::nullopt;
    return timed_run{wall.count(), child_cpu_seconds() - cpu_before};
}

}  // namespace tallyscope::bench
