#include "profile_lock.h"

#include <cctype>
#include <string>
#include <system_error>

#include "durable_file.h"
#include "module_library.h"

#if defined(_WIN32)
#include "platform.h"
#include "text_conversions.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tallyscope::standin {

namespace {

[[noreturn]] void fail(const std::string& step, int code) {
    throw file_error(step + ": " + std::system_category().message(code));
}

std::filesystem::path lock_file_in(const std::filesystem::path& profile) {
    std::error_code error;
    std::filesystem::create_directories(profile, error);
    if (error) throw file_error("cannot create the folder: " + error.message());
    return profile / profile_lock::file_name;
}

// The holder's process number as its lock file gives it; nothing when the file holds none.
[[noreturn]] void refuse(std::string_view recorded) {
    std::string digits;
    for (const char c : recorded) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        digits += c;
    }
    throw profile_busy(digits.empty() ? "in use by another standin"
                                      : "in use by another standin (process " + digits + ")");
}

constexpr std::size_t recorded_size = 32;

}  // namespace

#if defined(_WIN32)

profile_lock::profile_lock(const std::filesystem::path& profile) {
    const auto file = lock_file_in(profile);
    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail("cannot open " + path_to_utf8(file), static_cast<int>(GetLastError()));
    // Windows locks are mandatory: the locked byte lies far beyond the process number, so that
    // a refused program can still read who holds the profile.
    OVERLAPPED locked_byte{};
    locked_byte.OffsetHigh = 0x7FFFFFFF;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &locked_byte)) {
        const DWORD code = GetLastError();
        char recorded[recorded_size] = {};
        DWORD read = 0;
        OVERLAPPED start{};
        if (!ReadFile(handle, recorded, sizeof recorded, &read, &start)) read = 0;
        CloseHandle(handle);
        if (code == ERROR_LOCK_VIOLATION) refuse(std::string_view(recorded, read));
        fail("cannot lock " + path_to_utf8(file), static_cast<int>(code));
    }
    handle_ = handle;
    // The number is for the message of a refused program only; failing to write it is harmless.
    const std::string number = std::to_string(GetCurrentProcessId()) + "\n";
    DWORD written = 0;
    SetEndOfFile(handle);
    WriteFile(handle, number.data(), static_cast<DWORD>(number.size()), &written, nullptr);
}

profile_lock::~profile_lock() { CloseHandle(static_cast<HANDLE>(handle_)); }

#else

profile_lock::profile_lock(const std::filesystem::path& profile) {
    const auto file = lock_file_in(profile);
    file_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file_ < 0) fail("cannot open " + file.string(), errno);
    // flock belongs to the open file, not to the process: the kernel drops it when the holder
    // ends, killed or not, and two locks taken in one process exclude each other as well.
    if (::flock(file_, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        char recorded[recorded_size];
        const ssize_t read = ::pread(file_, recorded, sizeof recorded, 0);
        ::close(file_);
        if (code == EWOULDBLOCK)
            refuse(std::string_view(recorded, read > 0 ? static_cast<std::size_t>(read) : 0));
        fail("cannot lock " + file.string(), code);
    }
    // The number is for the message of a refused program only; failing to write it is harmless.
    const std::string number = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(file_, number.data(), number.size(), 0);
    }
}

profile_lock::~profile_lock() { ::close(file_); }

#endif

}  // namespace tallyscope::standin
