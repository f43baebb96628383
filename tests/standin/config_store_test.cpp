/*
 * Saves, loads and sets aside a module's stored configuration under a test folder, and compares
 * the results with the files on disk. `read` takes a file's bytes straight from disk, while `load`
 * goes through the reader that the store opens, so a saved store is checked along two paths. The
 * store's file takes its name from the module, and its temporary and set-aside files add `.tmp` or
 * `.bad-N` to that name.
 */
#include "config_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "memory_stream.h"
#include "test_folder.h"

namespace tallyscope::standin {
namespace {

namespace fs = std::filesystem;

class config_store_test : public ::testing::Test {
  protected:
    // This sets a path and creates nothing, so the first `save` of a test has to make the profile
    // and `configuration` folders itself.
    void SetUp() override { profile_ = folder_ / "profile"; }

    static byte_vector read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return byte_vector((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The store as the module reads it, a piece at a time; nothing when there is none.
    static std::optional<byte_vector> load(const config_store& store) {
        const auto reader = store.open();
        if (!reader) return std::nullopt;
        abort_callback_dummy abort;
        byte_vector content;
        // Smaller than the seven bytes saved below, so loading them takes several reads and
        // `position` has to add up across them.
        std::uint8_t piece[3];
        while (const std::size_t got = reader->read(piece, sizeof piece, abort))
            content.insert(content.end(), piece, piece + got);
        // The loop ends at the first read of 0, so the empty failure text is what tells the end of
        // the file from an error.
        EXPECT_EQ(reader->failure(), "");
        EXPECT_EQ(reader->position(), content.size());
        return content;
    }

    const testing::test_folder folder_;
    fs::path profile_;
};

TEST_F(config_store_test, lives_in_the_configuration_folder_of_the_profile) {
    const config_store store(profile_, "foo_tallyscope.dll");
    EXPECT_EQ(store.file(), profile_ / "configuration" / "foo_tallyscope.dll.cfg");
}

TEST_F(config_store_test, a_missing_store_is_none) {
    const config_store store(profile_, "foo_tallyscope.dll");
    EXPECT_EQ(load(store), std::nullopt);
}

TEST_F(config_store_test, saves_exactly_the_bytes_and_loads_them_back) {
    const config_store store(profile_, "foo_tallyscope.dll");
    // The zeros would show a string cut short, and 10 and 13 a write in text mode.
    const byte_vector content{0, 1, 2, 0xFF, 0, 10, 13};
    store.save(content);
    EXPECT_EQ(read(store.file()), content);
    EXPECT_EQ(load(store), content);
    // One byte over seven: bytes left from the longer store would show in the next load.
    store.save(byte_vector{7});
    EXPECT_EQ(load(store), byte_vector{7});
    EXPECT_FALSE(fs::exists(profile_ / "configuration" / "foo_tallyscope.dll.cfg.tmp"));
}

TEST_F(config_store_test, keeps_a_bad_store_aside_under_the_first_free_number) {
    const config_store store(profile_, "foo_tallyscope.dll");
    const auto folder = profile_ / "configuration";
    store.save(byte_vector{1});
    EXPECT_EQ(store.keep_aside(), folder / "foo_tallyscope.dll.cfg.bad-1");
    store.save(byte_vector{2});
    // With 1 free again and 2 taken, the next number is 1, not one past the highest; after that 1
    // and 2 are both taken, which gives 3.
    fs::remove(folder / "foo_tallyscope.dll.cfg.bad-1");
    std::ofstream(folder / "foo_tallyscope.dll.cfg.bad-2") << "taken";
    EXPECT_EQ(store.keep_aside(), folder / "foo_tallyscope.dll.cfg.bad-1");
    store.save(byte_vector{3});
    EXPECT_EQ(store.keep_aside(), folder / "foo_tallyscope.dll.cfg.bad-3");
    EXPECT_EQ(read(folder / "foo_tallyscope.dll.cfg.bad-1"), byte_vector{2});
    EXPECT_EQ(read(folder / "foo_tallyscope.dll.cfg.bad-3"), byte_vector{3});
    EXPECT_FALSE(fs::exists(store.file()));
}

TEST_F(config_store_test, a_failing_save_leaves_the_old_store_as_it_was) {
    const config_store store(profile_, "foo_tallyscope.dll");
    store.save(byte_vector{1, 2, 3});
    // A folder where the temporary file would go makes the write fail.
    const auto blocker = profile_ / "configuration" / "foo_tallyscope.dll.cfg.tmp";
    fs::create_directory(blocker);
    EXPECT_THROW(store.save(byte_vector{9, 9}), file_error);
    EXPECT_EQ(read(store.file()), (byte_vector{1, 2, 3}));
    EXPECT_TRUE(fs::is_directory(blocker));
}

TEST_F(config_store_test, a_store_that_is_not_a_file_cannot_be_loaded) {
    const config_store store(profile_, "foo_tallyscope.dll");
    // A folder at the store's own path exists but cannot be read, so `open` throws; for a missing
    // store it returns null instead.
    fs::create_directories(store.file());
    EXPECT_THROW(store.open(), file_error);
}

// Skipping moves in the file: what is skipped is never read, and no skip goes past the end.
TEST_F(config_store_test, skips_without_reading_and_stops_at_the_end) {
    const config_store store(profile_, "foo_tallyscope.dll");
    store.save(byte_vector{1, 2, 3, 4, 5, 6});
    const auto reader = store.open();
    ASSERT_NE(reader, nullptr);
    abort_callback_dummy abort;
    std::uint8_t byte = 0;
    // Skipping 2 of the 6 bytes leads to the value 3, and reading it leaves three bytes. The skip
    // of 10 therefore reports 3, and the position stays at 6 afterwards.
    EXPECT_EQ(reader->skip(2, abort), 2u);
    EXPECT_EQ(reader->read(&byte, 1, abort), 1u);
    EXPECT_EQ(byte, 3);
    EXPECT_EQ(reader->skip(10, abort), 3u);
    EXPECT_EQ(reader->read(&byte, 1, abort), 0u);
    EXPECT_EQ(reader->skip(1, abort), 0u);
    EXPECT_EQ(reader->position(), 6u);
    EXPECT_EQ(reader->failure(), "");
}

}  // namespace
}  // namespace tallyscope::standin
