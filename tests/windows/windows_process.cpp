/*
 * Starts a child with CreateProcessW, its standard output and error redirected to files, and reads
 * those files back as bytes. The constructor builds the quoted command line and the merged
 * environment block, opens both files and keeps the process handle and id. wait and end block on
 * that handle, and run_standin chains start, wait and reading into one result, because the files
 * are complete only once the process has ended.
 */
#include "windows_process.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tallyscope::windows_tests {

namespace {

namespace fs = std::filesystem;

// One argument as the command-line parser of the C runtime reads it back; none of the tests'
// arguments holds a quote or ends in a backslash.
std::wstring command_line(const fs::path& program, const std::vector<std::wstring>& arguments) {
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const auto& argument : arguments) line += L" \"" + argument + L"\"";
    return line;
}

// The test's environment with `changes` made, as a block for CreateProcessW.
std::wstring environment_block(const environment_changes& changes) {
    std::map<std::wstring, std::wstring> variables;
    const LPWCH strings = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, so each step is the
    // length plus one.
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        // Searching from index 1 splits "=C:=C:\work" into the name "=C:" and the value "C:\work".
        const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." entries start with '='
        if (equals != std::wstring::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : changes) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::wstring block;
    for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
    // Each entry already ends in a null; this extra one ends the block.
    block += L'\0';
    return block;
}

HANDLE output_file(const fs::path& file) {
    // TRUE makes the handle inheritable, which the child needs, together with the TRUE given to
    // CreateProcessW, to write through it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

windows_process::windows_process(const fs::path& program,
                                 const std::vector<std::wstring>& arguments, const fs::path& folder,
                                 const std::wstring& name, const environment_changes& environment,
                                 const fs::path& output)
    : output_(output.empty() ? folder / (name + L".stdout") : output),
      errors_(folder / (name + L".stderr")) {
    const HANDLE out = output_file(output_);
    const HANDLE err = output_file(errors_);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // CreateProcessW may modify its command line, so it gets a writable string of its own.
    std::wstring line = command_line(program, arguments);
    std::wstring block = environment_block(environment);
    PROCESS_INFORMATION started{};
    const BOOL ok =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       block.data(), folder.c_str(), &startup, &started);
    // The child holds inherited copies, so the parent's handles are closed whether or not the
    // start succeeded.
    CloseHandle(out);
    CloseHandle(err);
    if (!ok) throw std::runtime_error("cannot start " + program.string());
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
}

windows_process::~windows_process() {
    // A timeout of zero only polls: WAIT_TIMEOUT means that the process is still running.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) end();
    CloseHandle(process_);
}

void windows_process::end() {
    // The open process_ handle keeps the system from giving id_ to another process, even after
    // this one has exited.
    if (const HANDLE by_id = OpenProcess(PROCESS_TERMINATE, FALSE, id_)) {
        TerminateProcess(by_id, 137);
        CloseHandle(by_id);
    }
    // TerminateProcess can return before the process is gone, so the wait is what makes the end
    // certain.
    WaitForSingleObject(process_, INFINITE);
}

DWORD windows_process::wait() {
    WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
}

std::string windows_process::standard_output() const { return file_text(output_); }
std::string windows_process::standard_error() const { return file_text(errors_); }

run_result run_standin(const std::vector<std::wstring>& arguments, const fs::path& folder,
                       const environment_changes& environment) {
    windows_process child(TALLYSCOPE_STANDIN_PROGRAM, arguments, folder, L"standin", environment);
    const DWORD status = child.wait();
    return {status, child.standard_output(), child.standard_error()};
}

}  // namespace tallyscope::windows_tests
