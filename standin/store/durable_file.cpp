#include "durable_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include "platform.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tallyscope::standin {

namespace {

[[noreturn]] void fail(std::string_view step, int code) {
    throw file_error(std::string(step) + ": " + std::system_category().message(code));
}

// Fails after the temporary file was created, which then goes again.
[[noreturn]] void fail_and_remove(std::string_view step, const std::filesystem::path& temporary,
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

void rename_over(const std::filesystem::path& temporary, const std::filesystem::path& target,
                 std::string_view target_words) {
    const ULONGLONG give_up = GetTickCount64() + rename_patience_ms;
    while (!MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        if (!held_by_another_program(code) || GetTickCount64() >= give_up)
            fail_and_remove("cannot rename the temporary file over " + std::string(target_words),
                            temporary, static_cast<int>(code));
        Sleep(rename_pause_ms);
    }
}

}  // namespace

void replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  std::span<const std::uint8_t> content, std::string_view target_words) {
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
    rename_over(temporary, target, target_words);
}

#else

void replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  std::span<const std::uint8_t> content, std::string_view target_words) {
    // A temporary file left by an earlier run may be anything, a link or a FIFO among them: it
    // goes, and a new one is made that is surely this run's own regular file.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove the temporary file left by an earlier run", errno);
    const int file =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) fail("cannot create the temporary file", errno);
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
    if (::fsync(file) != 0) {
        const int code = errno;
        ::close(file);
        fail_and_remove("cannot flush the temporary file", temporary, code);
    }
    if (::close(file) != 0) fail_and_remove("cannot close the temporary file", temporary, errno);
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        fail_and_remove("cannot rename the temporary file over " + std::string(target_words),
                        temporary, errno);
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

#endif

}  // namespace tallyscope::standin
