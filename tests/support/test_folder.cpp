/*
 * Creates a directory named after the running test plus a random number, and on destruction either
 * deletes it or, when the test has failed, reports where it stays.
 */
#include "test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>

namespace tallyscope::testing {

namespace fs = std::filesystem;

test_folder::test_folder() {
    std::random_device random;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = "tallyscope-";
    if (test) stem += std::string(test->test_suite_name()) + "-" + test->name() + "-";
    std::replace(stem.begin(), stem.end(), '/', '-');  // the names of parameterised cases
    // create_directory returns false when the name is already taken, so a clash draws another
    // number; other errors throw.
    do {
        path_ = fs::temp_directory_path() / (stem + std::to_string(random()));
    } while (!fs::create_directory(path_));
}

test_folder::~test_folder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test && test->result()->Failed()) {
        std::cerr << "the test's files are kept in " << path_ << "\n";
        return;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path test_folder::write(const std::string& name, const std::string& text) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
}

}  // namespace tallyscope::testing
