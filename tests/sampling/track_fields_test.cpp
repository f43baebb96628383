// How the fields of a started track are read: eleven scripts compiled anew and formatted under
// the track's metadata lock, which no way out leaves held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "new_track_fixture.h"

namespace tallyscope::testing {
namespace {

// Starts fake tracks through the play callback and then reads what the fake compiler, the fake
// track and the tallies recorded. The list below is in the order in which the callback must
// compile and format, so its first and last entries also serve the failure cases as the earliest
// and latest point of failure. The first tests cover normal reading and its fallbacks, a wrapper
// track observes the order of release, and a parameterised suite breaks the host before a start.
const std::vector<std::string> scripts = {
    "%rating%",     "%play_count%",     "%date%",       "%bitrate%",
    "%filesize%",   "%length_seconds%", "%samplerate%", "%__bitspersample%",
    "%__channels%", "$info(encoding)",  "$info(codec)",
};

struct track_fields_test : ::testing::Test {
    new_track_fixture f;
    fake_track track = make_track();
};

// Two starts of one track give 2 * 11 = 22 formats but only two locks, so one lock spans a whole
// run of scripts. Entry 11 wraps round to "%rating%", and a compiled script kept from the first
// start would shorten the compiled list.
TEST_F(track_fields_test, compiles_and_formats_eleven_scripts_per_track_under_the_lock) {
    f.start(track);
    f.start(track);

    std::vector<std::string> twice = scripts;
    twice.insert(twice.end(), scripts.begin(), scripts.end());
    EXPECT_EQ(f.host.compiler.compiled, twice);
    ASSERT_EQ(track.formats.size(), 22u);
    for (std::size_t i = 0; i < track.formats.size(); ++i) {
        EXPECT_EQ(track.formats[i].script, scripts[i % scripts.size()]);
        EXPECT_TRUE(track.formats[i].locked) << track.formats[i].script;
    }
    EXPECT_EQ(track.calls_with_hook_or_filter, 0);
    EXPECT_EQ(track.lock_count, 2);
    EXPECT_EQ(track.unlock_count, 2);
    // No compiled script, no compiler and no track reference survives the call.
    EXPECT_EQ(f.host.compiler.live_scripts, 0);
    EXPECT_EQ(f.host.compiler.references, 0);
    EXPECT_EQ(track.references, 0);
}

TEST_F(track_fields_test, uses_the_text_even_when_formatting_reports_failure) {
    track.format_succeeds = false;
    f.start(track);
    EXPECT_EQ(f.tallies.session_sum_rating, 3u);
    EXPECT_EQ(f.tallies.session_codec_flac, 1u);
}

// The fallback is per script: the rating comes from the file name, 7 instead of 3, while the play
// count still reads its own field, 1.
TEST_F(track_fields_test, a_script_that_does_not_compile_reads_the_file_name_instead) {
    f.host.compiler.rejected = {"%rating%"};
    track.fields["filename"] = "7";
    f.start(track);
    EXPECT_EQ(f.tallies.session_sum_rating, 7u);
    EXPECT_EQ(f.tallies.session_sum_play_count, 1u);
}

// A track that checks, at the moment the lock is released, that the compiled scripts are still
// alive: they go only after the unlock.
class unlock_watching_track final : public fake_service<metadb_handle> {
  public:
    // Both arguments are kept by reference and must outlive this object.
    unlock_watching_track(fake_track& inner, const fake_titleformat_compiler& compiler)
        : inner_(inner), compiler_(compiler) {}
    void metadb_lock() override {
        // This is the wrapper's own count, not that of the inner track, which the callback never
        // sees.
        references_at_lock = references;
        inner_.metadb_lock();
    }
    void metadb_unlock() override {
        // Read before the unlock is passed on, so a script released too early would bring the
        // number below 11.
        live_scripts_at_unlock = compiler_.live_scripts;
        inner_.metadb_unlock();
    }
    bool format_title(titleformat_hook* hook, string_base& out,
                      const titleformat_object_ptr& script,
                      titleformat_text_filter* filter) override {
        return inner_.format_title(hook, out, script, filter);
    }

    // A count is never negative, so -1 left here means that the call was never made.
    int live_scripts_at_unlock = -1;
    int references_at_lock = -1;

  private:
    fake_track& inner_;
    const fake_titleformat_compiler& compiler_;
};

TEST_F(track_fields_test, holds_the_track_and_releases_the_scripts_after_the_unlock) {
    unlock_watching_track watched(track, f.host.compiler);
    f.start(watched);
    // At least one, because how many references the callback holds is left open.
    EXPECT_GE(watched.references_at_lock, 1);
    EXPECT_EQ(watched.live_scripts_at_unlock, 11);
    EXPECT_EQ(f.host.compiler.live_scripts, 0);
    EXPECT_EQ(watched.references, 0);
}

// Every failure leaves with the host's error and the lock released; the track was counted, and
// nothing was sampled.
struct failure_case {
    const char* name;
    void (*provoke)(fake_host&);
    const char* message;
};
void PrintTo(const failure_case& c, std::ostream* out) { *out << c.name; }

class sampling_failure : public ::testing::TestWithParam<failure_case> {
  protected:
    new_track_fixture f;
    fake_track track = make_track();
};

TEST_P(sampling_failure, releases_the_lock_and_keeps_the_count) {
    // The host is broken only after the fixture has built the callback, so the failure arises in
    // the start itself.
    GetParam().provoke(f.host);
    try {
        f.start(track);
        ADD_FAILURE() << "no failure reached the host";
    } catch (const host_exception& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_FALSE(track.locked());
    // One lock in every case, even with no compiler to be found: the lock is taken before the
    // compiler is looked up.
    EXPECT_EQ(track.lock_count, 1);
    EXPECT_EQ(track.references, 0);
    EXPECT_EQ(f.host.compiler.live_scripts, 0);
    EXPECT_EQ(f.host.compiler.references, 0);

    const store& s = f.tallies;
    EXPECT_EQ(s.session_new_track, 1u);
    EXPECT_EQ(s.cfg_new_track, 1u);
    EXPECT_EQ(s.cfg_tracks_started, 1u);
    // When only the last script fails, the rating's script has already compiled, yet its sum stays
    // 0: no value reaches the tallies until all eleven are read.
    EXPECT_EQ(s.session_sum_rating + s.session_sum_date + s.session_codec_flac +
                  s.session_codec_other + s.session_rate_44100,
              0u);
    EXPECT_EQ(s.session_avg_date, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    failures, sampling_failure,
    ::testing::Values(
        failure_case{"compiler_missing",
                     [](fake_host& host) { host.remove_all(titleformat_compiler::class_guid); },
                     "Service not found"},
        failure_case{"compiler_duplicated",
                     [](fake_host& host) { host.duplicate(titleformat_compiler::class_guid); },
                     "Service duplicated"},
        failure_case{"first_script_and_fallback_rejected",
                     [](fake_host& host) {
                         // Both must be rejected, since "%filename%" alone would still supply a
                         // text and the start would succeed.
                         host.compiler.rejected = {"%rating%", "%filename%"};
                     },
                     "Bug check"},
        // Ten scripts are compiled and held when the last one fails.
        failure_case{"last_script_and_fallback_rejected",
                     [](fake_host& host) {
                         host.compiler.rejected = {"$info(codec)", "%filename%"};
                     },
                     "Bug check"}),
    by_case_name{});

}  // namespace
}  // namespace tallyscope::testing
