// The fake host answers as the component expects a host to, so that the other suites can rely on
// it.

#include <gtest/gtest.h>

#include "component_fixture.h"
#include "memory_stream.h"

namespace tallyscope::testing {
namespace {

// The services are set up on the fake host and read back through host_services, so a wrong GUID, a
// wrong conversion or a reference left unreleased shows up here and not in the suites that build
// on the fixture.
TEST(fake_host, answers_every_default_service_through_host_services) {
    component_fixture f;
    f.host.version.version_text = "2.0";
    f.host.playback.playing = true;
    f.host.playlists.order = 3;
    f.host.always_on_top.set(true);

    f.services.console_print("a line");
    EXPECT_EQ(f.host.console.lines, std::vector<std::string>{"a line"});
    EXPECT_EQ(f.services.version_text(), "2.0");
    EXPECT_TRUE(f.services.is_playing());
    EXPECT_FALSE(f.services.is_paused());
    EXPECT_EQ(f.services.playback_order(), 3u);
    EXPECT_TRUE(f.services.host_setting(always_on_top_guid));
    // This setting was never set, so it reads as false but must still be found: a missing one
    // would throw.
    EXPECT_FALSE(f.services.host_setting(cursor_follows_playback_guid));
    EXPECT_EQ((std::vector<std::string>{"is_playing", "is_paused"}), f.host.playback.queries);

    // Every lookup released what it took.
    EXPECT_EQ(f.host.console.references, 0);
    EXPECT_EQ(f.host.version.references, 0);
    EXPECT_EQ(f.host.playback.references, 0);
    EXPECT_EQ(f.host.always_on_top.references, 0);
}

// Each lookup is broken in a different way, and the exception's type tells them apart: no service
// of the class, two of it, or one that lacks the extension asked for.
TEST(fake_host, removed_and_duplicated_services_make_lookups_fail) {
    component_fixture f;
    f.host.remove_all(playlist_manager::class_guid);
    EXPECT_THROW(f.services.playback_order(), exception_service_not_found);
    f.host.duplicate(playback_control::class_guid);
    EXPECT_THROW(f.services.is_playing(), exception_service_duplicated);
    f.host.version.offers_extension = false;
    EXPECT_THROW(f.services.version_text(), exception_service_extension_not_found);
    // Takes out this one object, where remove_all above took every service of a class.
    f.host.remove(config_object::class_guid, f.host.always_on_top);
    EXPECT_THROW(f.services.host_setting(always_on_top_guid), exception_service_not_found);
}

TEST(fake_track, formats_fields_info_and_literals_and_records_the_lock) {
    component_fixture f;
    // The key "info:codec" is what $info(codec) looks up, and no date is given, so %date% must
    // come out as "?".
    fake_track track({{"rating", "4"}, {"info:codec", "FLAC"}});
    auto script = host_services::compile_script(f.host.compiler, "[%rating%|$info(codec)|%date%]");
    string8 text;
    track.metadb_lock();
    track.format_title(nullptr, text, script, nullptr);
    track.metadb_unlock();
    EXPECT_EQ(text.str(), "[4|FLAC|?]");
    ASSERT_EQ(track.formats.size(), 1u);
    EXPECT_TRUE(track.formats[0].locked);
    EXPECT_FALSE(track.locked());
    // Released by hand, since the count is checked before the pointer goes out of scope; the last
    // release deletes the script, and its destructor lowers the count.
    script.release();
    EXPECT_EQ(f.host.compiler.live_scripts, 0);
}

TEST(fake_titleformat_compiler, rejected_scripts_fall_back_to_the_file_name_then_bug_check) {
    fake_titleformat_compiler compiler;
    compiler.rejected = {"%rating%"};
    auto script = host_services::compile_script(compiler, "%rating%");
    // The script keeps the text it was compiled from, which shows that the fallback was compiled
    // and not the script asked for.
    EXPECT_EQ(dynamic_cast<fake_script*>(script.get())->text(), "%filename%");
    compiler.rejected.insert("%filename%");
    EXPECT_THROW(host_services::compile_script(compiler, "%rating%"), exception_bug_check);
    // Neither text is in the rejected set; both fail in parse_script, one for want of a closing %,
    // the other because $info( is the one function it knows.
    EXPECT_FALSE(compiler.compile(script, "%unclosed"));
    EXPECT_FALSE(compiler.compile(script, "$if(x)"));
}

TEST(memory_stream, reader_ends_early_and_writer_fails_after_its_limit) {
    abort_callback_dummy abort;
    memory_reader reader({1, 2, 3, 4, 5});
    reader.end_after(3);
    std::uint8_t buffer[5]{};
    EXPECT_EQ(reader.read(buffer, 5, abort), 3u);
    // The first read took all 3 bytes before the set end, so 3 - 3 leaves nothing, although the
    // content holds 5.
    EXPECT_EQ(reader.read(buffer, 5, abort), 0u);
    EXPECT_EQ(reader.aborts_seen, std::set<const abort_callback*>{&abort});

    memory_writer writer;
    writer.fail_after(3);
    EXPECT_TRUE(writer.write(buffer, 2, abort));
    // One byte of room is left (3 - 2), so this write stores the first byte of the buffer again
    // and is refused: 1, 2, then 1.
    EXPECT_FALSE(writer.write(buffer, 2, abort));
    EXPECT_EQ(writer.content, (bytes{1, 2, 1}));
    EXPECT_FALSE(writer.write(buffer, 1, abort));
    EXPECT_EQ(writer.writes_after_refusal, 1u);
}

}  // namespace
}  // namespace tallyscope::testing
