#include "profile_lock.h"

#include <cctype>
#include <string>
#include <system_error>

#include "durable_file.h"

#if defined(_WIN32)
#include "platform.h"
#include "text_conversions.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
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

namespace {

// A descriptor that is closed unless it was handed on.
class descriptor {
  public:
    explicit descriptor(int value) noexcept : value_(value) {}
    descriptor(descriptor&& other) noexcept : value_(other.release()) {}
    descriptor& operator=(descriptor&&) = delete;
    ~descriptor() {
        if (value_ >= 0) ::close(value_);
    }
    int get() const noexcept { return value_; }
    int release() noexcept { return std::exchange(value_, -1); }

  private:
    int value_;
};

// The lock file opened for locking: never through a link, never anything but a regular file (a
// FIFO would block the open, a link would lead the process number into another file), and for
// reading alone when this user may not write it (a file left by another user), as a lock needs
// no more. Whether it is writable goes to `writable`.
descriptor open_lock_file(const std::filesystem::path& file, bool& writable) {
    constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    writable = true;
    int opened = ::open(file.c_str(), O_RDWR | flags, 0644);
    if (opened < 0 && errno == EACCES) {
        writable = false;
        opened = ::open(file.c_str(), O_RDONLY | flags, 0644);
    }
    if (opened < 0) {
        if (errno == ELOOP)
            throw file_error(file.string() + " is a link; the lock file must be a regular file");
        fail("cannot open " + file.string(), errno);
    }
    descriptor result(opened);
    struct stat status {};
    if (::fstat(result.get(), &status) != 0) fail("cannot open " + file.string(), errno);
    if (!S_ISREG(status.st_mode))
        throw file_error(file.string() + " is not a regular file; the lock file must be one");
    return result;
}

// Takes the lock of `file`; false when another holds it, file_error naming `shown` when it
// cannot be taken at all.
bool take_lock(const descriptor& file, const std::string& shown) {
    // flock belongs to the open file, not to the process: the kernel drops it when the holder
    // ends, killed or not, and two locks taken in one process exclude each other as well.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) fail("cannot lock " + shown, errno);
    return false;
}

}  // namespace

profile_lock::profile_lock(const std::filesystem::path& profile) {
    const auto file = lock_file_in(profile);
    bool writable = true;
    descriptor lock_file = open_lock_file(file, writable);
    if (!take_lock(lock_file, file.string())) {
        char recorded[recorded_size];
        const ssize_t read = ::pread(lock_file.get(), recorded, sizeof recorded, 0);
        refuse(std::string_view(recorded, read > 0 ? static_cast<std::size_t>(read) : 0));
    }
    // Two profiles may share their configuration folder through a link, and the store in it is
    // what the lock guards: so the folder that really holds it is locked as well (a folder opened
    // for reading takes a flock as a file does).
    const auto configuration = profile / "configuration";
    std::error_code error;
    std::filesystem::create_directories(configuration, error);
    if (error)
        throw file_error("cannot create the folder " + configuration.string() + ": " +
                         error.message());
    descriptor folder(::open(configuration.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) fail("cannot open the folder " + configuration.string(), errno);
    if (!take_lock(folder, configuration.string())) {
        const auto real = std::filesystem::canonical(configuration, error);
        throw profile_busy(
            "in use by another standin, whose profile shares the configuration folder " +
            (error ? configuration : real).string());
    }
    if (writable) {
        // The number is for the message of a refused program only; failing to write it is
        // harmless.
        const std::string number = std::to_string(::getpid()) + "\n";
        if (::ftruncate(lock_file.get(), 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::pwrite(lock_file.get(), number.data(), number.size(), 0);
        }
    }
    file_ = lock_file.release();
    folder_ = folder.release();
}

profile_lock::~profile_lock() {
    ::close(folder_);
    ::close(file_);
}

#endif

}  // namespace tallyscope::standin
