/*
 * Reports changes to playlists and their items to a component, through one pure virtual method for
 * each kind of change. A component registers a playlist_callback_static, and its get_flags mask
 * selects the notifications it receives; methods it does not ask for still need a body. Sets of
 * items or playlists arrive as bit_array objects, tested index by index, and replacements as a
 * list of entries. These objects are lent for the call, so what is needed later has to be copied.
 */
#pragma once
// Playlist notifications, in the host's slot order; bit n of the flag mask asks for slot n.

#include <cstddef>
#include <cstdint>

#include "metadb.h"
#include "service.h"

// A set of indexes: which items or playlists a notification concerns.
class bit_array {
  public:
    // The set carries no size of its own, so a caller that walks it needs the upper bound from
    // elsewhere.
    virtual bool get(std::size_t index) const noexcept = 0;

  protected:
    ~bit_array() = default;
};

// What replaced which item in an on_items_replaced notification.
struct playlist_replace_entry {
    std::size_t index;
    // Plain pointers without a counted reference: copying the entry does not keep the tracks
    // alive, while a metadb_handle_ptr made from each does.
    metadb_handle* old_item;
    metadb_handle* new_item;
};
class playlist_replace_list {
  public:
    virtual std::size_t get_count() const noexcept = 0;
    virtual playlist_replace_entry get_item(std::size_t index) const noexcept = 0;

  protected:
    ~playlist_replace_list() = default;
};

class playlist_callback {
  public:
    enum : std::uint32_t {
        flag_on_items_added = 1u << 0,
        flag_on_items_reordered = 1u << 1,
        flag_on_items_removing = 1u << 2,
        flag_on_items_removed = 1u << 3,
        flag_on_items_selection_change = 1u << 4,
        flag_on_item_focus_change = 1u << 5,
        flag_on_items_modified = 1u << 6,
        flag_on_items_modified_fromplayback = 1u << 7,
        flag_on_items_replaced = 1u << 8,
        flag_on_item_ensure_visible = 1u << 9,
        flag_on_playlist_activate = 1u << 10,
        flag_on_playlist_created = 1u << 11,
        flag_on_playlists_reorder = 1u << 12,
        flag_on_playlists_removing = 1u << 13,
        flag_on_playlists_removed = 1u << 14,
        flag_on_playlist_renamed = 1u << 15,
        flag_on_default_format_changed = 1u << 16,
        flag_on_playback_order_changed = 1u << 17,
        flag_on_playlist_locked = 1u << 18,
        // Nineteen bits, 0 to 18: (1 << 19) - 1 = 524287, so the shift has to follow the highest
        // slot above.
        flag_all = (1u << 19) - 1,
    };

    virtual void on_items_added(std::size_t playlist, std::size_t start,
                                const metadb_handle_list_cref& data,
                                const bit_array& selection) = 0;
    virtual void on_items_reordered(std::size_t playlist, const std::size_t* order,
                                    std::size_t count) = 0;
    // Takes the same parameters as on_items_removed but has its own bit, 2 against 3, so a
    // component can ask for either one alone.
    virtual void on_items_removing(std::size_t playlist, const bit_array& mask,
                                   std::size_t old_count, std::size_t new_count) = 0;
    virtual void on_items_removed(std::size_t playlist, const bit_array& mask,
                                  std::size_t old_count, std::size_t new_count) = 0;
    virtual void on_items_selection_change(std::size_t playlist, const bit_array& affected,
                                           const bit_array& state) = 0;
    virtual void on_item_focus_change(std::size_t playlist, std::size_t from, std::size_t to) = 0;
    virtual void on_items_modified(std::size_t playlist, const bit_array& mask) = 0;
    virtual void on_items_modified_fromplayback(std::size_t playlist, const bit_array& mask,
                                                std::uint32_t level) = 0;
    virtual void on_items_replaced(std::size_t playlist, const bit_array& mask,
                                   const playlist_replace_list& data) = 0;
    virtual void on_item_ensure_visible(std::size_t playlist, std::size_t index) = 0;
    virtual void on_playlist_activate(std::size_t old_playlist, std::size_t new_playlist) = 0;
    // The name is lent for the call; a component that keeps it copies the text before returning.
    virtual void on_playlist_created(std::size_t playlist, const char* name,
                                     std::size_t name_length) = 0;
    virtual void on_playlists_reorder(const std::size_t* order, std::size_t count) = 0;
    virtual void on_playlists_removing(const bit_array& mask, std::size_t old_count,
                                       std::size_t new_count) = 0;
    virtual void on_playlists_removed(const bit_array& mask, std::size_t old_count,
                                      std::size_t new_count) = 0;
    virtual void on_playlist_renamed(std::size_t playlist, const char* new_name,
                                     std::size_t name_length) = 0;
    virtual void on_default_format_changed() = 0;
    virtual void on_playback_order_changed(std::size_t new_index) = 0;
    virtual void on_playlist_locked(std::size_t playlist, bool locked) = 0;

  protected:
    ~playlist_callback() = default;
};

class playlist_callback_static : public playlist_callback, public service_base {
  public:
    // service_base is the second base here, so its address inside the object differs from that of
    // playlist_callback; convert between them with static_cast, not by reinterpreting the pointer.
    static constexpr GUID class_guid = "{242D9341-211A-4637-A69F-F6684B52F9D6}"_guid;
    // Bits combine with OR: asking for playlist activation and renaming alone gives 1024 + 32768 =
    // 33792.
    virtual std::uint32_t get_flags() = 0;
};
