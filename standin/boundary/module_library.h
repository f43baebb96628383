#pragma once
// The operating system's side of loading a module: open a library file by name, find an exported
// function, unload it again. Everything that differs between Linux and Windows lives in
// module_library.cpp.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "operating_system.h"

#if defined(_WIN32)
namespace platform_control {
class substitute_imports;
}
#endif

namespace tallyscope::standin {

class load_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class module_library {
  public:
    using any_function = void (*)();

    // Loads `file`, resolving every symbol now; load_error with the system's reason otherwise.
    // Anything but a regular file (after links) is refused before the system is asked, since
    // opening a FIFO would wait for a writer for ever.
    explicit module_library(const std::filesystem::path& file);
    module_library(const module_library&) = delete;
    module_library& operator=(const module_library&) = delete;
    ~module_library();

    // The exported function `name`, or null.
    any_function find(const char* name) const;
    // Leads the module's imports of the operating-system calls of platform.h to `system` until
    // it is unloaded: on Windows to what system.module_imports() gives; on Linux they lead to the
    // substitute already, through the link.
    void use_system(const operating_system& system);
    // The handle that the module receives as its instance.
    void* handle() const noexcept { return handle_; }
    // Unloads the library. False when the system keeps it in memory all the same, so that its
    // state would survive into the next load.
    bool unload();

  private:
    std::filesystem::path file_;
    void* handle_ = nullptr;
#if defined(_WIN32)
    std::unique_ptr<platform_control::substitute_imports> substitutes_;
#endif
};

// The folder of the running executable.
std::filesystem::path executable_directory();

// The module file that `typed` names, as the system finds it: an absolute path (links resolved on
// Linux; on Windows forms such as \\?\C:\... and \\server\share\... kept as they are), whose
// last part is the file's name as it is on disk, which on Windows may differ from the typed one in
// letter case. `typed` itself, made absolute, when no such file is found.
std::filesystem::path locate_module_file(const std::filesystem::path& typed);

}  // namespace tallyscope::standin
