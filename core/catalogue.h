/*
 * Describes the persisted variables as compile-time data, so that their type, default and reset
 * behaviour can be read from one table instead of being repeated in code. Each row puts its
 * variable in at most one reset group and says what that reset leaves behind. catalogue_entry
 * finds a row by name during compilation. Row order matters as well as row content, because it
 * also fixes the order of the saved records: moving a row moves its record.
 */
#pragma once
// The catalogue of persisted variables, in construction order: name, type, GUID, default, the
// group each belongs to and what a reset of that group sets it to. A saved configuration holds one
// record per row, in the reverse of this order.

#include <array>
#include <cstdint>
#include <string_view>

#include "guid.h"

namespace tallyscope {

// The type decides how default_value is to be read. For a boolean, 0 means false, so
// cfg_monitor_events starts switched off. The two text rows, cfg_version_history and
// cfg_last_version, also hold 0 there, but for them the number carries no value.
enum class var_type : std::uint8_t { u32, boolean, text };
// The version record sits apart from the times because the complete reset keeps it.
enum class var_group : std::uint8_t { none, times, versions, events, averages, codecs };
// A stamped variable gets its field of the reset time.
enum class reset_to : std::uint8_t { kept, zero, one, empty, stamp };

// The default and the reset value are separate because they can differ: cfg_installed_versions
// starts at 0 but a reset sets it to 1, while cfg_sessions has 1 for both. The group decides which
// counters are cleared together. The sums behind the averages share a group with their divisor,
// cfg_tracks_started; if only the divisor were cleared after 100 tracks, the next average would
// divide the sums of 101 tracks by 1. By contrast, an events reset clears cfg_new_track and leaves
// cfg_tracks_started alone, so the averages stay correct. The rows in group none are also the ones
// marked kept.
struct catalogue_row {
    std::string_view name;
    var_type type;
    GUID guid;
    std::uint32_t default_value;  // a text's default is the empty text
    var_group group;
    reset_to on_reset;
};

// Must be changed together with the number of rows. A row too many does not compile, but a row too
// few does: the array is then filled up at its end with value-initialised rows, which have an
// empty name, type u32, default 0, group none and reset_to::kept, since each of those enumerators
// comes first in its enum and so has the value 0. Each of the four reset times takes six rows,
// from year to second, so giving another group its own reset time would raise the size by 6, from
// 116 to 122.
inline constexpr std::size_t catalogue_size = 116;

// clang-format off
inline constexpr std::array<catalogue_row, catalogue_size> catalogue{{
    {"cfg_new_track", var_type::u32, "{DEF63D6B-02A6-46BC-88CF-BF06517452FF}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_tracks_started", var_type::u32, "{AB7B1B72-EFDB-4A7C-9871-FE41EDAA1529}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_stop", var_type::u32, "{BDF4C91B-2D4B-4F39-9480-19A72386A0FC}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_seek", var_type::u32, "{3A43B079-1033-41C5-B691-528659FBF1AC}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_pause", var_type::u32, "{807737A6-F7C1-4F6F-B9DA-70EDD21377B4}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting", var_type::u32, "{11038418-CC23-45F3-A4BE-E8939983E24F}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_default", var_type::u32, "{0961ADA1-EBCD-45FA-958F-693349DED30C}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_play", var_type::u32, "{7EA8A05A-4C46-40FE-A947-264E7BC7BD77}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_next", var_type::u32, "{D5D20FE6-9343-4057-A080-A7CDD28CE4E5}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_previous", var_type::u32, "{36067843-ED56-405A-8A9B-86BA43B4ED21}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_settrack", var_type::u32, "{C210939C-4ED7-4BEB-802D-73DBD83D4BE8}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_random", var_type::u32, "{CD7249EC-B8BA-4B2A-8604-B8374CB71C00}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_starting_resume", var_type::u32, "{3550E404-5556-4F8C-841E-40C322836F0E}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_edited", var_type::u32, "{881BF4F6-B190-48D1-B599-531675D00FEA}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_dynamic_info", var_type::u32, "{15F822C5-A0D4-4554-9EC9-8FFF91F18C54}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_dynamic_info_track", var_type::u32, "{C0FD8A2B-5A5A-4D47-AEF9-FC742CBF5205}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_volume_change", var_type::u32, "{B1ED5360-151A-4CC8-90A3-BDF930A14040}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_stop_user", var_type::u32, "{42B90F7B-7741-49E5-82AC-D4F589272A69}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_stop_eof", var_type::u32, "{C823984A-589D-4C9D-A787-F9C2261EE089}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_stop_starting_another", var_type::u32, "{3996EDB9-8BA0-4C9D-A110-DC444F7A4267}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_stop_shutting_down", var_type::u32, "{8FEAB4BB-B1E9-446E-BE69-96ED58B2C3FC}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playback_seconds", var_type::u32, "{E092509E-B9DC-4CA0-982D-38449217FF55}"_guid, 0, var_group::times, reset_to::zero},
    {"cfg_track_playback_seconds", var_type::u32, "{CF85C0F0-CDD5-42F3-964B-C6D3BFFB5C98}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_total_seconds", var_type::u32, "{CF7C1EF8-5EF7-4BC8-9381-E6351FD3B854}"_guid, 0, var_group::times, reset_to::zero},
    {"cfg_idle_seconds", var_type::u32, "{E59A3EF8-F403-4F7C-9587-4ED7102A4C17}"_guid, 0, var_group::times, reset_to::zero},
    {"cfg_sessions", var_type::u32, "{70622E33-47AF-461B-A95B-08798366F2BB}"_guid, 1, var_group::times, reset_to::one},
    {"cfg_event_sessions", var_type::u32, "{24984866-CA86-44C2-8F08-190B8ABDE08C}"_guid, 1, var_group::events, reset_to::one},
    {"cfg_selection_change", var_type::u32, "{460AA02C-7E7F-40BA-8D1E-A1F86FF56518}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playlist_activate", var_type::u32, "{E68BFF57-4475-4354-9584-1628435825F8}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playback_order_changed", var_type::u32, "{22C49123-FDED-48F2-8947-1FAE5E5BAA80}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playlist_created", var_type::u32, "{CFA5CEE0-9644-4326-99FB-EE2DCB5BF318}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playlist_renamed", var_type::u32, "{7D81F72F-5870-485F-9844-9FE89F3DB36D}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playlists_removed", var_type::u32, "{487C134C-C147-46AA-B991-CF3CA38FFDF8}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_playlists_reorder", var_type::u32, "{0F368214-A840-413C-82B4-98D17EA326DB}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_item_played", var_type::u32, "{3323B184-8D64-46F1-BCDC-04EFE204C760}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_events_sum", var_type::u32, "{7442B175-3C4E-455C-9D24-4053C69571D7}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_sum_rating", var_type::u32, "{A0D143BA-71CD-41A5-BDEC-A5BD56ABA160}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_sum_play_count", var_type::u32, "{05178852-A4E3-4CB3-8F5F-34E43828CB1F}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_sum_bitrate", var_type::u32, "{360E80A4-191E-492D-808E-E4474CED4CEA}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_sum_filesize_mib", var_type::u32, "{34F19FA1-465B-4CCF-BB6B-0D28770F8D06}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_sum_length_seconds", var_type::u32, "{A5AEAC25-432A-40DB-A867-0EDF2DD8F837}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_sum_date", var_type::u32, "{2EAB23EE-86B7-4D91-9EAD-7D65F9D1E397}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_sum_compression", var_type::u32, "{311BD07E-32A7-4483-AE03-EB39FF2FCB84}"_guid, 0, var_group::averages, reset_to::zero},
    {"cfg_lossless", var_type::u32, "{56BA431F-A7ED-4C9F-BF6A-A00E008C513E}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_lossy", var_type::u32, "{7030D59C-29EF-4F83-842D-073E995DC5CC}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_channels_mono", var_type::u32, "{D9E45778-DCDB-46C4-9AF6-905FF7834092}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_channels_stereo", var_type::u32, "{D6CDED74-0BDE-42EE-A47A-10EDFE405CA1}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_channels_other", var_type::u32, "{DBF6FB33-DC61-4F38-A384-759957672F2C}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_11025", var_type::u32, "{0826E269-20ED-4ECA-9B61-706FB353ABDB}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_22050", var_type::u32, "{7D009ADE-937D-4714-A745-AE915FD75B91}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_44100", var_type::u32, "{018672EE-512C-420F-8AC3-D9EB8DC4B5A1}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_48000", var_type::u32, "{98C275DA-2EB5-4DC7-9B48-2D88BD591959}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_88200", var_type::u32, "{DFE5F4A6-DF1E-4EB7-BC00-691E5F9AF15A}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_96000", var_type::u32, "{AE205212-521A-4FC0-BA4B-BB25DCF0C325}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_192000", var_type::u32, "{F01A2EF3-6655-4C21-B945-8ED4F6ADDB02}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_rate_other", var_type::u32, "{0F198D20-CECB-4CA7-BE74-94C2C8F7AE2A}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_bits_8", var_type::u32, "{26D4A9B9-C9A9-40EB-ABD4-8AA8CEBF52CA}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_bits_12", var_type::u32, "{30853FAC-B9FE-44E6-8F3C-A810A211004D}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_bits_16", var_type::u32, "{B6FD9D85-A159-4994-925A-9B3CD8881CAB}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_bits_24", var_type::u32, "{801DD8BF-B56E-4148-836B-C3FF7ECB1913}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_bits_32", var_type::u32, "{6269CDD5-4380-4093-B5A3-88E2A2AA465C}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_bits_other", var_type::u32, "{DB0FE2A6-4974-453C-9F65-5AA5E6542A90}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_unused_A416", var_type::u32, "{A416A11D-1B0C-46BD-A876-EDDBCFD4AE79}"_guid, 0, var_group::none, reset_to::kept},
    {"cfg_codec_cdda", var_type::u32, "{32BA6435-F7EF-4C35-B108-8B892232EA44}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_shorten", var_type::u32, "{D5FBFAF2-1E11-4F28-BFA2-5CF453259488}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_mp3", var_type::u32, "{4828B161-E3BB-461E-BEA8-FA336E33FCC5}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_mp2", var_type::u32, "{586B59E1-F61D-4003-A785-5448E58F49F1}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_flac", var_type::u32, "{99868FF5-1BAD-49C6-B633-51D81CF7BE6C}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_pcm", var_type::u32, "{C0B33B46-04B4-4910-9CFF-7CAE996CB16B}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_monkeys_audio", var_type::u32, "{1E012A06-E1F8-4097-A65E-0B367D480190}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_tak", var_type::u32, "{9C6D0C8E-73F4-41AF-96D2-E20983AB8728}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_alac", var_type::u32, "{7F008A0A-FBE5-456C-871E-1109CC17D81C}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_musepack", var_type::u32, "{3D486848-ABB6-47CE-A1DB-9EFB2A5D2C00}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_optimfrog", var_type::u32, "{16E57D5F-ABAE-4935-99E5-3850AA7C98E8}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_dualstream", var_type::u32, "{8E56D2D9-E38D-46DE-AE99-D88F0E69D15F}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_vorbis", var_type::u32, "{5415587F-1BE6-4D91-9826-E3D686E3392E}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_speex", var_type::u32, "{9FBCBEE7-B49D-4B5F-AE29-2A8F201271E4}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_true_audio", var_type::u32, "{CC1E0BE6-CDA7-4F24-A021-003FD7BE1FD8}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_wavpack", var_type::u32, "{F4A0F180-22D9-48C5-B111-F87B0F98234C}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_wma", var_type::u32, "{50B5F628-17B4-44F1-A51C-95821547C015}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_aac", var_type::u32, "{542AD079-7D64-42AF-8D77-24195E3020F3}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codec_other", var_type::u32, "{BA31E1A0-5737-4473-8738-83D97AFA863C}"_guid, 0, var_group::codecs, reset_to::zero},
    {"cfg_codecs_reset_year", var_type::u32, "{EA1011A1-74B1-42E4-814F-801BA7E9D9C6}"_guid, 0, var_group::codecs, reset_to::stamp},
    {"cfg_codecs_reset_month", var_type::u32, "{E1B1FD05-A801-4B54-B27D-9E65592A20A6}"_guid, 0, var_group::codecs, reset_to::stamp},
    {"cfg_codecs_reset_day", var_type::u32, "{9BC68CF4-6991-40E2-B79B-DC50AB2CB693}"_guid, 0, var_group::codecs, reset_to::stamp},
    {"cfg_codecs_reset_hour", var_type::u32, "{47220D47-1354-483E-9A2C-201CAAF1D9AC}"_guid, 0, var_group::codecs, reset_to::stamp},
    {"cfg_codecs_reset_minute", var_type::u32, "{FAB1C836-342A-427E-864F-CC25C12CD529}"_guid, 0, var_group::codecs, reset_to::stamp},
    {"cfg_codecs_reset_second", var_type::u32, "{5DEE3EB8-3906-407B-B772-4CA5B0CAF943}"_guid, 0, var_group::codecs, reset_to::stamp},
    {"cfg_averages_reset_year", var_type::u32, "{D6928D38-0BBC-4754-B0F4-DBC0F3A8203C}"_guid, 0, var_group::averages, reset_to::stamp},
    {"cfg_averages_reset_month", var_type::u32, "{5A68F968-9DD8-4079-BC38-B6F1FD2BF05D}"_guid, 0, var_group::averages, reset_to::stamp},
    {"cfg_averages_reset_day", var_type::u32, "{7CEC73D2-C270-4336-AAF7-4C70EAF5B4A1}"_guid, 0, var_group::averages, reset_to::stamp},
    {"cfg_averages_reset_hour", var_type::u32, "{EABE2B14-84A4-4EC8-B7C3-797BFBA54ECD}"_guid, 0, var_group::averages, reset_to::stamp},
    {"cfg_averages_reset_minute", var_type::u32, "{0EEED0A0-F6DA-48BC-B4F4-493376BAA797}"_guid, 0, var_group::averages, reset_to::stamp},
    {"cfg_averages_reset_second", var_type::u32, "{EF92ECA2-A374-48E1-8C8B-C36E04657094}"_guid, 0, var_group::averages, reset_to::stamp},
    {"cfg_events_reset_year", var_type::u32, "{E059F6F4-6C64-420E-BDA3-BF9AD035623D}"_guid, 0, var_group::events, reset_to::stamp},
    {"cfg_events_reset_month", var_type::u32, "{5EBBF69B-60E9-4B79-A01A-1CFEFBE27671}"_guid, 0, var_group::events, reset_to::stamp},
    {"cfg_events_reset_day", var_type::u32, "{CD6ECDB1-2683-4709-8416-1F4B7EECA39B}"_guid, 0, var_group::events, reset_to::stamp},
    {"cfg_events_reset_hour", var_type::u32, "{1D5074FE-9A83-4B64-931F-E8D8386D4E10}"_guid, 0, var_group::events, reset_to::stamp},
    {"cfg_events_reset_minute", var_type::u32, "{5918EE3A-440E-4ABC-B773-06110B45D4E1}"_guid, 0, var_group::events, reset_to::stamp},
    {"cfg_events_reset_second", var_type::u32, "{5D47B689-F167-44C9-9E74-B8EA4A5FA267}"_guid, 0, var_group::events, reset_to::stamp},
    {"cfg_times_reset_year", var_type::u32, "{AAD0EA4A-FCBF-4A10-9B96-FE9BB93D9102}"_guid, 0, var_group::times, reset_to::stamp},
    {"cfg_times_reset_month", var_type::u32, "{422474B1-22D9-496F-8200-36DA05796B0C}"_guid, 0, var_group::times, reset_to::stamp},
    {"cfg_times_reset_day", var_type::u32, "{4F27C608-A6A4-4006-91A3-A428F5FAB8A9}"_guid, 0, var_group::times, reset_to::stamp},
    {"cfg_times_reset_hour", var_type::u32, "{73A71645-675B-4BD1-BA25-1536BC4A2143}"_guid, 0, var_group::times, reset_to::stamp},
    {"cfg_times_reset_minute", var_type::u32, "{DEF6DCAA-8AD1-4FD8-A2BE-EB222E345971}"_guid, 0, var_group::times, reset_to::stamp},
    {"cfg_times_reset_second", var_type::u32, "{B9A50D4D-3AE8-46E9-952A-4DBAAD0AE474}"_guid, 0, var_group::times, reset_to::stamp},
    {"cfg_version_history", var_type::text, "{DA2783C8-D271-4D41-A99B-58A450E04928}"_guid, 0, var_group::versions, reset_to::empty},
    {"cfg_last_version", var_type::text, "{AADAEB26-644F-405C-BA39-F299153510AF}"_guid, 0, var_group::versions, reset_to::empty},
    {"cfg_installed_versions", var_type::u32, "{0F7C0ECB-CA35-46ED-B341-6A1EF5ED8322}"_guid, 0, var_group::versions, reset_to::one},
    {"cfg_library_added_items", var_type::u32, "{578F99B8-058A-44BF-B6F2-BD6A0DAD6A84}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_library_added", var_type::u32, "{F3A01249-0BA4-4585-AC38-9172A29ADF43}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_library_removed_items", var_type::u32, "{667741B0-DCF7-49C3-BC15-C8816CED238F}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_library_removed", var_type::u32, "{54C17563-3F2F-4FFC-8709-6933E4D36499}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_library_modified_items", var_type::u32, "{63BB9D71-F094-4B0D-854D-339FA8DE31FF}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_library_modified", var_type::u32, "{5D582C44-2799-4F7F-9380-791084D18D96}"_guid, 0, var_group::events, reset_to::zero},
    {"cfg_monitor_events", var_type::boolean, "{2FBF9E5C-BA45-4686-B9FE-60D58FC94124}"_guid, 0, var_group::none, reset_to::kept},
}};
// clang-format on

// The row of a variable by its name; a name not in the catalogue does not compile where the
// lookup is a constant expression.
consteval const catalogue_row& catalogue_entry(std::string_view name) {
    // Walks the rows from the first and compares whole names, case included, so "cfg_stop" does
    // not match "cfg_stop_user". The first match wins; if two rows had the same name, the later
    // one could not be reached by a lookup. The search costs nothing at run time, because a
    // consteval function is evaluated by the compiler. The reference returned points into the
    // catalogue array, which has static storage, so it stays valid for the whole run of the
    // program.
    for (const auto& row : catalogue)
        if (row.name == name) return row;
    // Reached only when no row matches. A throw cannot be part of a constant expression, so the
    // compiler rejects the call and no exception is ever raised at run time. Renaming a row
    // therefore breaks the build at each lookup that still uses the old name, instead of yielding
    // a wrong row.
    throw "no such persisted variable";
}

}  // namespace tallyscope
