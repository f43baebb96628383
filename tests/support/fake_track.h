#pragma once
// A track as the host hands it to callbacks, and a list of them.
//
// Fields: `%name%` formats as fields["name"], `$info(name)` as fields["info:name"]; a field that is
// not in the map formats as "?", as the host prints an unknown field. Every formatting call is
// recorded with whether the metadata lock was held at that moment.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "fake_service.h"
#include "metadb.h"

namespace tallyscope::testing {

class fake_track final : public fake_service<metadb_handle> {
  public:
    struct format_call {
        std::string script;
        std::string result;
        bool locked;
    };

    fake_track() = default;
    explicit fake_track(std::map<std::string, std::string> initial) : fields(std::move(initial)) {}

    void metadb_lock() override { ++lock_count; }
    void metadb_unlock() override { ++unlock_count; }
    bool format_title(titleformat_hook* hook, string_base& out,
                      const titleformat_object_ptr& script,
                      titleformat_text_filter* filter) override;

    bool locked() const noexcept { return lock_count > unlock_count; }
    // The text a field formats as: its value, or "?" when the track has none.
    std::string field_text(const std::string& key) const;

    std::map<std::string, std::string> fields;
    int lock_count = 0;
    int unlock_count = 0;
    std::vector<format_call> formats;
    // What format_title answers; the text is produced either way.
    bool format_succeeds = true;
    // Calls that passed a hook or a text filter, which the component never does.
    int calls_with_hook_or_filter = 0;
};

// A read-only list of `count` items, each of them `item`.
class fake_item_list final : public metadb_handle_list_cref {
  public:
    explicit fake_item_list(std::size_t item_count) noexcept : count(item_count) {}
    std::size_t get_count() const noexcept override { return count; }
    metadb_handle* get_item(std::size_t index) const noexcept override;

    std::size_t count;
    mutable fake_track item;
};

}  // namespace tallyscope::testing
