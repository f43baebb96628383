#pragma once
// A program run as a process of its own on Windows, started with a wide command line and an
// environment of the test's choosing; its standard output and error go to files.

#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tallyscope::windows_tests {

// Environment variables to set (a value) or to remove (nothing) for the process.
using environment_changes = std::map<std::wstring, std::optional<std::wstring>>;

class windows_process {
  public:
    // Starts `program` with `arguments`; standard output and error go to `name`.stdout (or
    // `output`, when given) and `name`.stderr in `folder`, which is also the folder it runs in.
    windows_process(const std::filesystem::path& program,
                    const std::vector<std::wstring>& arguments, const std::filesystem::path& folder,
                    const std::wstring& name, const environment_changes& environment = {},
                    const std::filesystem::path& output = {});
    windows_process(const windows_process&) = delete;
    windows_process& operator=(const windows_process&) = delete;
    // A process still running is ended.
    ~windows_process();

    DWORD id() const noexcept { return id_; }
    // Ends the process by its id, as the system's own "end task" does.
    void end();
    DWORD wait();
    std::string standard_output() const;
    std::string standard_error() const;

  private:
    std::filesystem::path output_, errors_;
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// The bytes of a file; empty when it cannot be read.
std::string file_text(const std::filesystem::path& file);

struct run_result {
    DWORD status;
    std::string output;
    std::string errors;
};

// Runs the standin program to its end.
run_result run_standin(const std::vector<std::wstring>& arguments,
                       const std::filesystem::path& folder,
                       const environment_changes& environment = {});

}  // namespace tallyscope::windows_tests
