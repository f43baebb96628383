#pragma once
// The four notification handlers over a fresh store and the fake host, plus the small arguments
// the host passes them, and a picture of every persisted value to tell which ones a call moved.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "component_fixture.h"
#include "counter_pair.h"
#include "library_callback_tallyscope.h"
#include "play_callback_tallyscope.h"
#include "playback_statistics_collector_tallyscope.h"
#include "playlist_callback_tallyscope.h"
#include "session_values.h"

namespace tallyscope::testing {

class no_bits final : public bit_array {
  public:
    bool get(std::size_t) const noexcept override { return false; }
};

class no_info final : public file_info {
  public:
    const char* info_get(const char*) const noexcept override { return nullptr; }
};

class no_replacements final : public playlist_replace_list {
  public:
    std::size_t get_count() const noexcept override { return 0; }
    playlist_replace_entry get_item(std::size_t index) const noexcept override {
        return {index, nullptr, nullptr};
    }
};

// Every persisted variable's payload, by name.
inline std::map<std::string_view, byte_buffer> persisted_values(const store& s) {
    std::map<std::string_view, byte_buffer> values;
    for (const cfg_var_writer* var = s.lists.writers; var; var = var->get_next()) {
        for (const auto& row : catalogue)
            if (row.guid == var->get_guid()) var->get_data_raw(values[row.name]);
    }
    return values;
}

// The names of the persisted variables whose value differs between two pictures.
inline std::vector<std::string_view> changed_variables(
    const std::map<std::string_view, byte_buffer>& before,
    const std::map<std::string_view, byte_buffer>& after) {
    return changed_names(before, after);
}

// Names each case of a parameterised suite by its row's `name`.
struct by_case_name {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

struct capture_fixture : component_fixture {
    // The console lines written since the last call, which are then forgotten.
    std::vector<std::string> take_lines() { return std::exchange(host.console.lines, {}); }

    play_callback_tallyscope play{tallies, services};
    playlist_callback_tallyscope playlist{tallies, services};
    library_callback_tallyscope library{tallies, services};
    playback_statistics_collector_tallyscope collector{tallies, services};

    fake_track track;
    no_bits bits;
    no_info info;
    no_replacements replacements;
    fake_item_list items{0};
};

}  // namespace tallyscope::testing
