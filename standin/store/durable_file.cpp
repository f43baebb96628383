#include "durable_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include "platform.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tallyscope::standin {

namespace {

[[noreturn]] void fail(const char* step, int code) {
    throw file_error(std::string(step) + ": " + std::system_category().message(code));
}

// Fails after the temporary file was created, which then goes again.
[[noreturn]] void fail_and_remove(const char* step, const std::filesystem::path& temporary,
                                  int code) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    fail(step, code);
}

}  // namespace

#if defined(_WIN32)

namespace {

// How long a rename over a file that another program holds open is tried again, and how often.
constexpr ULONGLONG rename_patience_ms = 2000;
constexpr DWORD rename_pause_ms = 50;

// Another program (a virus scanner, a backup tool, an indexer) may hold the target open for a
// moment without letting others delete it, which refuses the rename until it lets go.
bool held_by_another_program(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
           code == ERROR_LOCK_VIOLATION;
}

void rename_over(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    const ULONGLONG give_up = GetTickCount64() + rename_patience_ms;
    while (!MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        if (!held_by_another_program(code) || GetTickCount64() >= give_up)
            fail_and_remove("cannot rename the temporary file over the store", temporary,
                            static_cast<int>(code));
        Sleep(rename_pause_ms);
    }
}

}  // namespace

void replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  std::span<const std::uint8_t> content) {
    HANDLE file = CreateFileW(temporary.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail("cannot create the temporary file", static_cast<int>(GetLastError()));
    std::size_t written = 0;
    while (written < content.size()) {
        DWORD done = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1u << 20));
        if (!WriteFile(file, content.data() + written, chunk, &done, nullptr)) {
            const int code = static_cast<int>(GetLastError());
            CloseHandle(file);
            fail_and_remove("cannot write the temporary file", temporary, code);
        }
        written += done;
    }
    if (!FlushFileBuffers(file)) {
        const int code = static_cast<int>(GetLastError());
        CloseHandle(file);
        fail_and_remove("cannot flush the temporary file", temporary, code);
    }
    if (!CloseHandle(file))
        fail_and_remove("cannot close the temporary file", temporary,
                        static_cast<int>(GetLastError()));
    rename_over(temporary, target);
}

#else

namespace {

// Writes `content` to `file`, the new temporary file `temporary`; on failure the file is closed
// and removed.
void write_all(int file, const std::filesystem::path& temporary, std::string_view content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t done = ::write(file, content.data() + written, content.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            const int code = done < 0 ? errno : ENOSPC;
            ::close(file);
            fail_and_remove("cannot write the temporary file", temporary, code);
        }
        written += static_cast<std::size_t>(done);
    }
}

// Flushes and closes `file`, the temporary file `temporary`, and renames it to `target`; on
// failure the temporary file goes, and `rename_step` says the last step.
void flush_and_rename(int file, const std::filesystem::path& temporary,
                      const std::filesystem::path& target, const char* rename_step) {
    if (::fsync(file) != 0) {
        const int code = errno;
        ::close(file);
        fail_and_remove("cannot flush the temporary file", temporary, code);
    }
    if (::close(file) != 0) fail_and_remove("cannot close the temporary file", temporary, errno);
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        fail_and_remove(rename_step, temporary, errno);
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

std::string_view as_text(std::span<const std::uint8_t> content) {
    return {reinterpret_cast<const char*>(content.data()), content.size()};
}

constexpr int new_file_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// What a file that is not a regular one is, for a message.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The file that `target` names: itself, or the regular file a link there leads to.
std::filesystem::path regular_target(const std::filesystem::path& target) {
    struct stat seen {};
    if (::lstat(target.c_str(), &seen) != 0) {
        if (errno == ENOENT) return target;
        fail("cannot look at the file", errno);
    }
    const bool link = S_ISLNK(seen.st_mode);
    if (link && ::stat(target.c_str(), &seen) != 0) {
        if (errno == ENOENT) throw file_error("it is a link to nothing");
        fail("cannot follow the link", errno);
    }
    if (!S_ISREG(seen.st_mode))
        throw file_error(std::string("it is ") + (link ? "a link to " : "") +
                         kind_of(seen.st_mode) + ", not a file it may replace");
    if (!link) return target;
    std::error_code error;
    auto followed = std::filesystem::canonical(target, error);
    if (error) throw file_error("cannot follow the link: " + error.message());
    return followed;
}

}  // namespace

void replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  std::span<const std::uint8_t> content) {
    // A temporary file left by an earlier run may be anything, a link or a FIFO among them: it
    // goes, and a new one is made that is surely this run's own regular file.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove the temporary file left by an earlier run", errno);
    const int file = ::open(temporary.c_str(), new_file_flags, 0644);
    if (file < 0) fail("cannot create the temporary file", errno);
    write_all(file, temporary, as_text(content));
    flush_and_rename(file, temporary, target, "cannot rename the temporary file over the store");
}

void replace_named_file(const std::filesystem::path& target,
                        std::span<const std::uint8_t> content) {
    replace_named_file(target, [&](const file_writer& write) { write(as_text(content)); });
}

void replace_named_file(const std::filesystem::path& target,
                        const std::function<void(const file_writer&)>& produce) {
    const std::filesystem::path file = regular_target(target);
    std::random_device random;
    // A name taken already (by anything at all) is left alone and another is drawn.
    for (int attempt = 0;; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        auto temporary = file;
        temporary += suffix;
        const int made = ::open(temporary.c_str(), new_file_flags, 0644);
        if (made >= 0) {
            try {
                produce([&](std::string_view piece) { write_all(made, temporary, piece); });
            } catch (const file_error&) {
                throw;
            } catch (...) {
                // What the content came from failed: the file is as it was.
                ::close(made);
                std::error_code ignored;
                std::filesystem::remove(temporary, ignored);
                throw;
            }
            return flush_and_rename(made, temporary, file,
                                    "cannot rename the temporary file over the file");
        }
        if (errno != EEXIST || attempt == 100) fail("cannot create the temporary file", errno);
    }
}

#endif

}  // namespace tallyscope::standin
