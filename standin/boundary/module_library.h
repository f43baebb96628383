#pragma once
// The operating system's side of loading a module: open a library file by name, find an exported
// function, unload it again. Everything that differs between Linux and Windows lives in
// module_library.cpp.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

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
    explicit module_library(const std::filesystem::path& file);
    module_library(const module_library&) = delete;
    module_library& operator=(const module_library&) = delete;
    ~module_library();

    // The exported function `name`, or null.
    any_function find(const char* name) const;
    // Points the module's imports of the operating-system calls of platform.h at the platform
    // substitute until it is unloaded. On Linux they lead there already, through the link.
    void use_substitute_system();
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

}  // namespace tallyscope::standin
