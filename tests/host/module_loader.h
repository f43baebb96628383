#pragma once
// Loads and unloads the built module as a host does, by file name, on either system.

#include <string>

#if defined(_WIN32)
#include "platform.h"
#else
#include <dlfcn.h>
#endif

namespace tallyscope::testing {

class module_file {
  public:
    explicit module_file(const std::string& path) : path_(path) {
#if defined(_WIN32)
        handle_ = LoadLibraryA(path.c_str());
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~module_file() { unload(); }
    module_file(const module_file&) = delete;
    module_file& operator=(const module_file&) = delete;

    bool loaded() const noexcept { return handle_ != nullptr; }
    void* symbol(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
        return dlsym(handle_, name);
#endif
    }
    void unload() {
        if (!handle_) return;
#if defined(_WIN32)
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
        handle_ = nullptr;
    }
    // Whether the system still holds the module, after every handle of ours was closed.
    bool still_mapped() const {
#if defined(_WIN32)
        return GetModuleHandleA(path_.c_str()) != nullptr;
#else
        void* again = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (again) dlclose(again);
        return again != nullptr;
#endif
    }

  private:
    std::string path_;
#if defined(_WIN32)
    HMODULE handle_;
#else
    void* handle_;
#endif
};

}  // namespace tallyscope::testing
