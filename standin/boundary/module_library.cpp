#include "module_library.h"

#if defined(_WIN32)
#include "platform.h"
#include "platform_control.h"
#else
#include <dlfcn.h>
#endif

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tallyscope::standin {

namespace {

// What a module file that is not a regular file is, in words.
struct file_kind_words {
    std::filesystem::file_type type;
    std::string_view words;
};
constexpr file_kind_words file_kinds[] = {
    {std::filesystem::file_type::directory, "it is a folder"},
    {std::filesystem::file_type::fifo, "it is a FIFO"},
    {std::filesystem::file_type::socket, "it is a socket"},
    {std::filesystem::file_type::block, "it is a block device"},
    {std::filesystem::file_type::character, "it is a character device"},
};

// Refuses `file` when it is there and is not a regular file, where the link leads if it is one.
// Whatever cannot be looked at is left to the system to say.
void require_regular_file(const std::filesystem::path& file) {
    std::error_code error;
    const auto type = std::filesystem::status(file, error).type();
    if (error || type == std::filesystem::file_type::regular) return;
    std::string_view words = "it is not a regular file";
    for (const auto& row : file_kinds)
        if (row.type == type) words = row.words;
    throw load_error(std::string(words) + ", and a module is loaded from a regular file");
}

}  // namespace

#if defined(_WIN32)

namespace {

std::string last_error_text() {
    return std::system_category().message(static_cast<int>(GetLastError()));
}

}  // namespace

module_library::module_library(const std::filesystem::path& file) : file_(file) {
    require_regular_file(file);
    handle_ = LoadLibraryW(file.wstring().c_str());
    if (!handle_) throw load_error(last_error_text());
}

module_library::~module_library() {
    substitutes_.reset();
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

module_library::any_function module_library::find(const char* name) const {
    return reinterpret_cast<any_function>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void module_library::use_system(const operating_system& system) {
    if (handle_ && !substitutes_)
        substitutes_ = std::make_unique<platform_control::substitute_imports>(
            static_cast<HMODULE>(handle_), system.module_imports());
}

bool module_library::unload() {
    if (!handle_) return true;
    substitutes_.reset();
    FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
    return GetModuleHandleW(file_.wstring().c_str()) == nullptr;
}

std::filesystem::path locate_module_file(const std::filesystem::path& typed) {
    // The system's own idea of the full path: it neither reads \\?\ as a relative folder nor
    // touches a share's name.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(typed.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return typed;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(full.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::filesystem::path(full);
    FindClose(search);
    const std::size_t name = full.find_last_of(L"\\/");
    full.replace(name == std::wstring::npos ? 0 : name + 1, std::wstring::npos, found.cFileName);
    return std::filesystem::path(full);
}

std::filesystem::path executable_directory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size())
            return std::filesystem::path(buffer.data(), buffer.data() + length).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

#else

namespace {

// The kinds of Windows module, by the machine field of their file header.
struct windows_machine {
    std::uint16_t machine;
    std::string_view name;
};
constexpr windows_machine windows_machines[] = {
    {0x014c, "a 32-bit Windows module"},
    {0x8664, "a 64-bit Windows module"},
};

// Why `file` cannot load here when it is a Windows module (the "MZ" file that a DLL is), with what
// to load instead; nothing when it is not one.
std::optional<std::string> windows_module_reason(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char start[0x40] = {};
    if (!in.read(reinterpret_cast<char*>(start), sizeof start) || start[0] != 'M' ||
        start[1] != 'Z')
        return std::nullopt;
    // The offset of the "PE\0\0" header, then the machine right after it.
    std::uint32_t header = 0;
    for (int i = 3; i >= 0; --i) header = header << 8 | static_cast<std::uint32_t>(start[0x3c + i]);
    unsigned char pe[6] = {};
    std::string_view kind = "a Windows module";
    if (in.seekg(header) && in.read(reinterpret_cast<char*>(pe), sizeof pe) && pe[0] == 'P' &&
        pe[1] == 'E' && pe[2] == 0 && pe[3] == 0) {
        const auto machine = static_cast<std::uint16_t>(pe[4] | static_cast<unsigned>(pe[5]) << 8);
        for (const auto& row : windows_machines)
            if (row.machine == machine) kind = row.name;
    }
    return "it is " + std::string(kind) +
           ", which runs only in the Windows host; this stand-in loads the Linux build of the "
           "module, which `cmake --preset default && cmake --build build/default` puts beside it";
}

}  // namespace

module_library::module_library(const std::filesystem::path& file) : file_(file) {
    require_regular_file(file);
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        if (auto reason = windows_module_reason(file)) throw load_error(*reason);
        const char* error = dlerror();
        std::string reason = error ? error : "the library could not be loaded";
        // The system's text names the file first; the caller names it already.
        const std::string named = file.string() + ": ";
        if (reason.starts_with(named)) reason.erase(0, named.size());
        throw load_error(reason);
    }
}

module_library::~module_library() {
    if (handle_) dlclose(handle_);
}

module_library::any_function module_library::find(const char* name) const {
    return reinterpret_cast<any_function>(dlsym(handle_, name));
}

void module_library::use_system(const operating_system&) {}

bool module_library::unload() {
    if (!handle_) return true;
    dlclose(std::exchange(handle_, nullptr));
    // RTLD_NOLOAD opens the library only if it is still in memory.
    if (void* again = dlopen(file_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(again);
        return false;
    }
    return true;
}

std::filesystem::path locate_module_file(const std::filesystem::path& typed) {
    std::error_code error;
    auto found = std::filesystem::canonical(typed, error);
    if (error) found = std::filesystem::absolute(typed, error);
    return found;
}

std::filesystem::path executable_directory() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path();
    return self.parent_path();
}

#endif

}  // namespace tallyscope::standin
