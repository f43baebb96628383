// The test's processes on Windows, started with a wide command line and a wide environment block
// made from the test's UTF-8 words, and ended by their id as the system's "end task" does.

#include <stdexcept>

#include "processes.h"

namespace tallyscope::testing {

namespace {

namespace fs = std::filesystem;

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) throw std::invalid_argument("not UTF-8: " + text);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        result.data(), size);
    return result;
}

// One argument as the command-line parser of the C runtime reads it back; none of the tests'
// arguments holds a quote or ends in a backslash.
std::wstring command_line(const std::vector<std::string>& command) {
    std::wstring line;
    for (const auto& word : command) line += (line.empty() ? L"\"" : L" \"") + wide(word) + L"\"";
    return line;
}

// The test's environment with `changes` made, as a block for CreateProcessW.
std::wstring environment_block(const environment_changes& changes) {
    std::map<std::wstring, std::wstring> variables;
    const LPWCH strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." entries start with '='
        if (equals != std::wstring::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : changes) {
        if (value)
            variables[wide(name)] = wide(*value);
        else
            variables.erase(wide(name));
    }
    std::wstring block;
    for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
    block += L'\0';
    return block;
}

// A handle the process inherits: `file` opened to read or written anew; none for no file.
HANDLE inherited_file(const fs::path& file, bool to_write) {
    if (file.empty()) return nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE handle = CreateFileW(
        file.c_str(), to_write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherited, to_write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + file.string() + " for the process");
    return handle;
}

}  // namespace

void child_process::start(const std::vector<std::string>& command, const child_options& options) {
    const HANDLE in = inherited_file(options.input_file, false);
    const HANDLE out = inherited_file(options.output_file, true);
    const HANDLE err = options.error_file.empty() ? GetStdHandle(STD_ERROR_HANDLE)
                                                  : inherited_file(options.error_file, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring line = command_line(command);
    std::wstring block = environment_block(options.environment);
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(
        nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(),
        options.working_folder.empty() ? nullptr : options.working_folder.c_str(), &startup,
        &started);
    for (const HANDLE handle : {in, out})
        if (handle) CloseHandle(handle);
    if (!options.error_file.empty()) CloseHandle(err);
    if (!ok) throw std::runtime_error("cannot start " + command.front());
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
}

child_process::~child_process() {
    if (!ended_) kill();
    CloseHandle(process_);
}

int child_process::kill() {
    if (ended_) return status_;
    if (const HANDLE by_id = OpenProcess(PROCESS_TERMINATE, FALSE, id_)) {
        TerminateProcess(by_id, killed_status);
        CloseHandle(by_id);
    }
    return wait();
}

int child_process::wait() {
    WaitForSingleObject(process_, INFINITE);
    return wait_exit(0ms).value_or(killed_status);
}

std::optional<int> child_process::wait_exit(std::chrono::milliseconds within) {
    if (ended_) return status_;
    if (WaitForSingleObject(process_, static_cast<DWORD>(within.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    ended(static_cast<int>(status));
    return status_;
}

}  // namespace tallyscope::testing
