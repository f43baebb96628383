// The Windows program as a user of Windows runs it, each case a process of its own started with a
// wide command line made from the test's words.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "durable_file.h"
#include "module_library.h"
#include "processes.h"
#include "test_folder.h"

namespace tallyscope::windows_tests {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test.
class windows_program : public ::testing::Test {
  protected:
    // Writes a script into the folder under `name`; returns its full path.
    fs::path script(const std::wstring& name, const std::string& text) const {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Members are initialised in the order of declaration, and folder_ is made from test_folder_,
    // so test_folder_ has to stay first.
    const testing::test_folder test_folder_;
    const fs::path folder_ = test_folder_.path();
};

// fs::path holds UTF-16 on Windows, and u8string converts it to UTF-8. In C++20 that yields
// char8_t, which does not convert to std::string, so the bytes are copied over.
std::string utf8(const std::wstring& text) {
    const auto bytes = fs::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

using testing::child_options;
using testing::child_process;
using testing::file_text;
using run_result = testing::command_result;

// A program of the build with `arguments`, in UTF-8.
std::vector<std::string> command(const fs::path& program,
                                 const std::vector<std::wstring>& arguments) {
    std::vector<std::string> words{utf8(program.wstring())};
    for (const auto& argument : arguments) words.push_back(utf8(argument));
    return words;
}

// Runs the standin program to its end in `folder`, its output and error in files there.
run_result run_standin(const std::vector<std::wstring>& arguments, const fs::path& folder,
                       const testing::environment_changes& environment = {}) {
    child_options options = child_options::in_folder(folder, "standin");
    options.environment = environment;
    return testing::run_command(command(TALLYSCOPE_STANDIN_PROGRAM, arguments), options,
                                std::nullopt);
}

constexpr const char* total_times = "menu \"Tallyscope to console/Total times\"\n";

struct unicode_case {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores; it has to differ from row to row.
    const char* name;
    std::wstring profile;        // relative to the test's folder
    std::wstring script_name;    // in the test's folder
    std::wstring module_folder;  // where a copy of the module goes; empty: the built one itself
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// unicode_case.
void PrintTo(const unicode_case& row, std::ostream* out) { *out << row.name; }

class unicode_paths : public windows_program, public ::testing::WithParamInterface<unicode_case> {};

TEST_P(unicode_paths, reach_the_module_as_utf8_and_nothing_fails) {
    const unicode_case& row = GetParam();
    const fs::path session = script(row.script_name, total_times);
    fs::path module = TALLYSCOPE_MODULE_FILE;
    if (!row.module_folder.empty()) {
        // The row all_at_once has one folder inside another, so both levels have to be made.
        fs::create_directories(folder_ / row.module_folder);
        module = folder_ / row.module_folder / L"foo_tallyscope.dll";
        fs::copy_file(TALLYSCOPE_MODULE_FILE, module);
    }
    // The profile is passed relative and resolved against folder_, where the program runs. The
    // output is expected to repeat it as given, while the .cfg file is looked for under folder_.
    const run_result result = run_standin(
        {L"--profile", row.profile, L"--module", module.wstring(), L"run", session.wstring()},
        folder_);
    EXPECT_EQ(result.status, 0) << result.errors;
    // The line breaks on both sides make the match cover a whole line, so a path with extra or
    // missing characters does not pass.
    EXPECT_NE(result.output.find("\nprofile path: " + utf8(row.profile) + "\n"), std::string::npos)
        << result.output;
    EXPECT_NE(
        result.errors.find(" from " + utf8(standin::locate_module_file(module).wstring()) + "\n"),
        std::string::npos)
        << result.errors;
    EXPECT_EQ(result.errors.find("not installed correctly"), std::string::npos) << result.errors;
    EXPECT_TRUE(fs::exists(folder_ / row.profile / L"configuration" / L"foo_tallyscope.dll.cfg"));
}

// The first four rows put letters beyond ASCII into one path each, so that a failure points to the
// profile, the script or the module folder; the last row does it in all three.
const unicode_case unicode_cases[] = {
    {"cyrillic_profile", L"Музыка", L"evening.script", L""},
    {"latin_profile", L"Müsik", L"evening.script", L""},
    {"cjk_script", L"profile", L"晚上的音乐.script", L""},
    {"cjk_module_folder", L"profile", L"evening.script", L"模块"},
    {"all_at_once", L"Музыка\\Müsik", L"晚上.script", L"音乐\\Музыка"},
};

INSTANTIATE_TEST_SUITE_P(cases, unicode_paths, ::testing::ValuesIn(unicode_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(windows_program, the_default_profile_comes_from_the_wide_appdata) {
    // Without --profile the program falls back to tallyscope-standin under APPDATA. The Cyrillic
    // name would not survive a read through a code page that lacks those letters.
    const fs::path appdata = folder_ / L"Данные";
    const run_result result = run_standin({L"run", script(L"s.script", total_times).wstring()},
                                          folder_, {{"APPDATA", utf8(appdata.wstring())}});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.output.find(
                  "\nprofile path: " + utf8((appdata / L"tallyscope-standin").wstring()) + "\n"),
              std::string::npos)
        << result.output;
}

TEST_F(windows_program, a_module_named_in_another_letter_case_is_told_its_name_on_disk) {
    const fs::path folder = folder_ / L"x";
    fs::create_directories(folder);
    fs::copy_file(TALLYSCOPE_MODULE_FILE, folder / L"foo_tallyscope.dll");
    // Windows compares file names without regard to case, so the capitals open the copy made in
    // lower case; the report must show the latter.
    const run_result result = run_standin(
        {L"--profile", L"profile", L"--module", (folder / L"FOO_TALLYSCOPE.DLL").wstring(), L"run",
         script(L"s.script", total_times).wstring()},
        folder_);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(
        result.errors.find(" from " + utf8((folder / L"foo_tallyscope.dll").wstring()) + "\n"),
        std::string::npos)
        << result.errors;
    EXPECT_EQ(result.errors.find("not installed correctly"), std::string::npos) << result.errors;
    EXPECT_TRUE(fs::exists(folder_ / L"profile" / L"configuration" / L"foo_tallyscope.dll.cfg"));
}

TEST_F(windows_program, a_module_path_of_the_long_form_loads_as_given) {
    const std::wstring module =
        L"\\\\?\\" + standin::locate_module_file(TALLYSCOPE_MODULE_FILE).wstring();
    const run_result result = run_standin({L"--profile", L"profile", L"--module", module, L"run",
                                           script(L"s.script", total_times).wstring()},
                                          folder_);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.errors.find("host: loaded Tallyscope 1.2 from " + utf8(module) + "\n"),
              std::string::npos)
        << result.errors;
}

TEST(module_location, keeps_the_forms_of_the_system) {
    // A long-form path, a network share and a plain drive path are each expected back character
    // for character, even where there is no file to look up.
    for (const std::wstring path : {L"\\\\?\\C:\\Program Files\\player\\foo_tallyscope.dll",
                                    L"\\\\server\\share\\components\\foo_tallyscope.dll",
                                    L"C:\\no such folder\\foo_tallyscope.dll"})
        EXPECT_EQ(standin::locate_module_file(path).wstring(), path);
}

// The profile lock (LockFileEx) between two programs: the second is refused while the first
// holds the profile, and the lock goes with the first when it is ended.
TEST_F(windows_program, a_second_standin_is_refused_until_the_first_is_ended) {
    const fs::path profile = folder_ / L"Профиль";
    // This run finishes before the long one starts, which gives a settled store to compare with
    // after the kill.
    ASSERT_EQ(run_standin({L"--profile", profile.wstring(), L"run",
                           script(L"start.script", "start\n").wstring()},
                          folder_)
                  .status,
              0);
    const std::string before = file_text(profile / L"configuration" / L"foo_tallyscope.dll.cfg");
    // A wait of 136 years of host time: far longer than the test, which ends it.
    child_process first(command(TALLYSCOPE_STANDIN_PROGRAM,
                                {L"--profile", profile.wstring(), L"run",
                                 script(L"long.script", "wait 4294967295\n").wstring()}),
                        child_options::in_folder(folder_, "first"));
    const std::string holder = std::to_string(first.id()) + "\n";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The lock file is expected to hold its holder's process id and a line break. Waiting for the
    // id of first, rather than for the file to exist, means that a file left by the earlier run
    // would not pass. The loop also ends after 60 seconds, so the check after it tells success
    // from giving up.
    while (file_text(profile / L"standin.lock") != holder &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(file_text(profile / L"standin.lock"), holder);

    const fs::path status = script(L"status.script", "menu \"Tallyscope to console/Status\"\n");
    const run_result second =
        run_standin({L"--profile", profile.wstring(), L"run", status.wstring()}, folder_);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, "standin: the profile " + utf8(profile.wstring()) +
                                 " is in use by another standin (process " +
                                 std::to_string(first.id()) + "); nothing was done\n");
    EXPECT_EQ(second.output, "");

    first.kill();
    EXPECT_EQ(file_text(profile / L"configuration" / L"foo_tallyscope.dll.cfg"), before);
    // Same profile and script as the refused run; only the kill lies between them, so success here
    // shows that the lock needs no clean-up by its holder.
    const run_result third =
        run_standin({L"--profile", profile.wstring(), L"run", status.wstring()}, folder_);
    EXPECT_EQ(third.status, 0) << third.errors;
}

// A store that another program holds open, letting nobody rename over it.
class held_store : public windows_program {
  protected:
    held_store() {
        std::ofstream(store_, std::ios::binary) << "old";
        holder_.emplace(command(TALLYSCOPE_HOLD_FILE_PROGRAM, {store_.wstring(), mark_.wstring()}),
                        child_options::in_folder(folder_, "holder"));
        // The helper creates the mark after it has opened the store, so once the mark exists the
        // store is held. A fatal assertion cannot be used in a constructor, so each test checks
        // the mark itself before going on.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(mark_) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::string stored() const { return file_text(store_); }
    void save(const std::string& content) const {
        // The operator += changes its left side, so it works on a copy of store_; the temporary
        // file becomes foo_tallyscope.dll.cfg.tmp beside the store.
        standin::replace_file(
            fs::path(store_) += L".tmp", store_,
            std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    }

    const fs::path store_ = folder_ / L"foo_tallyscope.dll.cfg";
    const fs::path mark_ = folder_ / L"held";
    // Optional so that it can start in the constructor's body, after the store is written. As the
    // last member it is destroyed first, before the base class removes the folder.
    std::optional<child_process> holder_;
};

TEST_F(held_store, for_a_moment_is_saved_over_once_it_is_let_go) {
    ASSERT_TRUE(fs::exists(mark_)) << "the helper did not take the file";
    // The save runs on the test's own thread while this one ends the holder after 400 ms, so early
    // attempts meet a held store. That is well inside the 1900 ms for which the next test expects
    // the save to keep trying.
    std::thread let_go([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder_->kill();
    });
    save("new");
    let_go.join();
    EXPECT_EQ(stored(), "new");
    EXPECT_FALSE(fs::exists(fs::path(store_) += L".tmp"));
}

TEST_F(held_store, for_longer_fails_the_save_and_leaves_the_old_store) {
    ASSERT_TRUE(fs::exists(mark_)) << "the helper did not take the file";
    const auto started = std::chrono::steady_clock::now();
    try {
        save("new");
        ADD_FAILURE() << "saved over a held store";
    } catch (const standin::file_error& failure) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message and leaves the rest open.
        EXPECT_EQ(std::string(failure.what())
                      .rfind("cannot rename the temporary file over the store: ", 0),
                  0u)
            << failure.what();
    }
    // A save that gave up at the first refusal would be back far sooner; the lower bound shows
    // that it kept trying.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900))
        << "tried again for a while";
    holder_->kill();
    EXPECT_EQ(stored(), "old");
    EXPECT_FALSE(fs::exists(fs::path(store_) += L".tmp"));
}

}  // namespace
}  // namespace tallyscope::windows_tests
