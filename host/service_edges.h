/*
 * Wraps the component's service objects so that a call from the host reaches them only inside
 * module_edge::run. An override packs its arguments into a lambda and gives it to
 * service_edge::pass, which supplies the inner object and lets the edge run the call. When the
 * edge contains failures, one that arises in the inner object ends the call and the host gets a
 * value-initialized result; otherwise the exception travels on to the host. The popup's
 * service_query is the exception to this path and answers directly. The wrappers hold only two
 * references, so the inner object and the edge must outlive them.
 */
#pragma once
// The twelve services as the host sees them: each forwards every operation to the component's
// own object through the module's edge.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "componentversion.h"
#include "initquit.h"
#include "library_callback.h"
#include "mainmenu.h"
#include "menu_groups.h"
#include "module_edge.h"
#include "play_callback.h"
#include "playback_statistics_collector.h"
#include "playlist_callback.h"
#include "service.h"

namespace tallyscope {

// The object behind an edge and the edge it passes; Interface is what the host asks for.
template <class Interface>
class service_edge : public service_static<Interface> {
  public:
    // Binds references and calls nothing on either object, so an edge may be built before its
    // inner object is used.
    service_edge(Interface& inner, const module_edge& edge) noexcept : inner_(inner), edge_(edge) {}

  protected:
    // Runs `operation` on the object behind the edge, through the edge.
    template <class Operation>
    auto pass(Operation&& operation) {
        // run takes a callable without arguments, so this outer lambda supplies inner_. Capturing
        // by reference is sound because run calls the operation at once, before pass returns. The
        // same line serves void operations, since returning a void expression is allowed; other
        // results come back by value and must be value-initializable for the contained case.
        return edge_.run([&] { return std::forward<Operation>(operation)(inner_); });
    }

  private:
    // Not owned; destroying the edge leaves the object behind it alone.
    Interface& inner_;
    const module_edge& edge_;
};

class componentversion_edge final : public service_edge<componentversion> {
  public:
    using service_edge::service_edge;
    // In this and the other operations that fill `out`, a contained failure has no result to
    // replace, so `out` keeps whatever was written before the failure.
    void get_file_name(string_base& out) override {
        pass([&](componentversion& s) { s.get_file_name(out); });
    }
    void get_component_name(string_base& out) override {
        pass([&](componentversion& s) { s.get_component_name(out); });
    }
    void get_component_version(string_base& out) override {
        pass([&](componentversion& s) { s.get_component_version(out); });
    }
    void get_about_message(string_base& out) override {
        pass([&](componentversion& s) { s.get_about_message(out); });
    }
};

class installation_validator_edge final : public service_edge<component_installation_validator> {
  public:
    using service_edge::service_edge;
    // A contained failure yields false, so the host is told that the installation is not correct.
    bool is_installed_correctly() override {
        return pass([](component_installation_validator& s) { return s.is_installed_correctly(); });
    }
};

class initquit_edge final : public service_edge<initquit> {
  public:
    using service_edge::service_edge;
    // With failures contained, this returns normally even when the inner on_init was cut short;
    // the host learns of it only through the text that the edge hands over.
    void on_init() override {
        pass([](initquit& s) { s.on_init(); });
    }
    void on_quit() override {
        pass([](initquit& s) { s.on_quit(); });
    }
};

class mainmenu_commands_edge final : public service_edge<mainmenu_commands> {
  public:
    using service_edge::service_edge;
    // A contained failure yields 0, so the host sees a set without commands for that call.
    std::uint32_t get_command_count() override {
        return pass([](mainmenu_commands& s) { return s.get_command_count(); });
    }
    GUID get_command(std::uint32_t index) override {
        return pass([&](mainmenu_commands& s) { return s.get_command(index); });
    }
    void get_name(std::uint32_t index, string_base& out) override {
        pass([&](mainmenu_commands& s) { s.get_name(index, out); });
    }
    // False after a contained failure, the same answer the inner object can give itself, so the
    // return value alone does not tell the two apart.
    bool get_description(std::uint32_t index, string_base& out) override {
        return pass([&](mainmenu_commands& s) { return s.get_description(index, out); });
    }
    GUID get_parent() override {
        return pass([](mainmenu_commands& s) { return s.get_parent(); });
    }
    std::uint32_t get_sort_priority() override {
        return pass([](mainmenu_commands& s) { return s.get_sort_priority(); });
    }
    // `text` and `flags` are the host's own variables, passed on by reference. A failure midway
    // may leave them partly set although the result is false.
    bool get_display(std::uint32_t index, string_base& text, std::uint32_t& flags) override {
        return pass([&](mainmenu_commands& s) { return s.get_display(index, text, flags); });
    }
    // The lambda captures `callback` by reference and moves from it only when it runs, which
    // happens once, so the service pointer is handed on without an extra copy here. After the call
    // the parameter must be taken as emptied.
    void execute(std::uint32_t index, service_ptr callback) override {
        pass([&](mainmenu_commands& s) { s.execute(index, std::move(callback)); });
    }
};

// Needs a service_query of its own because the host may ask for this object under either of two
// ids.
class mainmenu_group_popup_edge final : public service_edge<mainmenu_group_popup> {
  public:
    using service_edge::service_edge;
    // Answers with this edge, not with the inner object. Forwarding the query would let the inner
    // object put its own address in `out`, and the host's later calls would then bypass the edge.
    // It can skip pass because answer_as_popup is noexcept and only compares ids and sets a
    // pointer.
    bool service_query(service_base*& out, const GUID& guid) override {
        return answer_as_popup(*this, out, guid);
    }
    GUID get_guid() override {
        return pass([](mainmenu_group_popup& s) { return s.get_guid(); });
    }
    GUID get_parent() override {
        return pass([](mainmenu_group_popup& s) { return s.get_parent(); });
    }
    std::uint32_t get_sort_priority() override {
        return pass([](mainmenu_group_popup& s) { return s.get_sort_priority(); });
    }
    void get_display_string(string_base& out) override {
        pass([&](mainmenu_group_popup& s) { s.get_display_string(out); });
    }
};

// Arguments go through unchanged and unfiltered; which notifications count is left to the inner
// object.
class play_callback_edge final : public service_edge<play_callback_static> {
    using callback = play_callback_static;

  public:
    using service_edge::service_edge;
    void on_playback_starting(std::uint32_t command, bool paused) override {
        pass([&](callback& s) { s.on_playback_starting(command, paused); });
    }
    // The raw handle is passed on as received: no reference is taken here and no check for null is
    // made.
    void on_playback_new_track(metadb_handle* track) override {
        pass([&](callback& s) { s.on_playback_new_track(track); });
    }
    void on_playback_stop(std::uint32_t reason) override {
        pass([&](callback& s) { s.on_playback_stop(reason); });
    }
    void on_playback_seek(double time) override {
        pass([&](callback& s) { s.on_playback_seek(time); });
    }
    void on_playback_pause(bool state) override {
        pass([&](callback& s) { s.on_playback_pause(state); });
    }
    void on_playback_edited(metadb_handle* track) override {
        pass([&](callback& s) { s.on_playback_edited(track); });
    }
    // `info` is captured by reference and used only during the call; the edge keeps no copy.
    void on_playback_dynamic_info(const file_info& info) override {
        pass([&](callback& s) { s.on_playback_dynamic_info(info); });
    }
    void on_playback_dynamic_info_track(const file_info& info) override {
        pass([&](callback& s) { s.on_playback_dynamic_info_track(info); });
    }
    void on_playback_time(double time) override {
        pass([&](callback& s) { s.on_playback_time(time); });
    }
    void on_volume_change(float new_volume) override {
        pass([&](callback& s) { s.on_volume_change(new_volume); });
    }
    // After a contained failure the host gets 0, that is, no flag set.
    std::uint32_t get_flags() override {
        return pass([](callback& s) { return s.get_flags(); });
    }
};

// Forwards the whole interface, including notifications that an inner object may ignore, so a
// change in what that object counts needs no change here.
class playlist_callback_edge final : public service_edge<playlist_callback_static> {
    using callback = playlist_callback_static;
    using list = metadb_handle_list_cref;

  public:
    using service_edge::service_edge;
    void on_items_added(std::size_t playlist, std::size_t start, const list& data,
                        const bit_array& selection) override {
        pass([&](callback& s) { s.on_items_added(playlist, start, data, selection); });
    }
    // `order` is a bare pointer that is meaningful only with `count`: for three items moved around
    // it may hold 2, 0, 1 with a count of 3. Both go on together, unchecked.
    void on_items_reordered(std::size_t playlist, const std::size_t* order,
                            std::size_t count) override {
        pass([&](callback& s) { s.on_items_reordered(playlist, order, count); });
    }
    // Removing and removed arrive as separate calls with the same kinds of argument, and both are
    // forwarded. Taking 2 items from a list of 10 gives old_count 10 and new_count 8; an inner
    // object that counted in both would count one removal twice.
    void on_items_removing(std::size_t playlist, const bit_array& mask, std::size_t old_count,
                           std::size_t new_count) override {
        pass([&](callback& s) { s.on_items_removing(playlist, mask, old_count, new_count); });
    }
    void on_items_removed(std::size_t playlist, const bit_array& mask, std::size_t old_count,
                          std::size_t new_count) override {
        pass([&](callback& s) { s.on_items_removed(playlist, mask, old_count, new_count); });
    }
    void on_items_selection_change(std::size_t playlist, const bit_array& affected,
                                   const bit_array& state) override {
        pass([&](callback& s) { s.on_items_selection_change(playlist, affected, state); });
    }
    void on_item_focus_change(std::size_t playlist, std::size_t from, std::size_t to) override {
        pass([&](callback& s) { s.on_item_focus_change(playlist, from, to); });
    }
    void on_items_modified(std::size_t playlist, const bit_array& mask) override {
        pass([&](callback& s) { s.on_items_modified(playlist, mask); });
    }
    void on_items_modified_fromplayback(std::size_t playlist, const bit_array& mask,
                                        std::uint32_t level) override {
        pass([&](callback& s) { s.on_items_modified_fromplayback(playlist, mask, level); });
    }
    void on_items_replaced(std::size_t playlist, const bit_array& mask,
                           const playlist_replace_list& data) override {
        pass([&](callback& s) { s.on_items_replaced(playlist, mask, data); });
    }
    void on_item_ensure_visible(std::size_t playlist, std::size_t index) override {
        pass([&](callback& s) { s.on_item_ensure_visible(playlist, index); });
    }
    void on_playlist_activate(std::size_t old_playlist, std::size_t new_playlist) override {
        pass([&](callback& s) { s.on_playlist_activate(old_playlist, new_playlist); });
    }
    // The name comes with an explicit length, so both must be passed on; nothing here relies on a
    // terminating null.
    void on_playlist_created(std::size_t playlist, const char* name,
                             std::size_t name_length) override {
        pass([&](callback& s) { s.on_playlist_created(playlist, name, name_length); });
    }
    void on_playlists_reorder(const std::size_t* order, std::size_t count) override {
        pass([&](callback& s) { s.on_playlists_reorder(order, count); });
    }
    void on_playlists_removing(const bit_array& mask, std::size_t old_count,
                               std::size_t new_count) override {
        pass([&](callback& s) { s.on_playlists_removing(mask, old_count, new_count); });
    }
    // The counts are of playlists here, not of items: closing one of four gives old_count 4 and
    // new_count 3.
    void on_playlists_removed(const bit_array& mask, std::size_t old_count,
                              std::size_t new_count) override {
        pass([&](callback& s) { s.on_playlists_removed(mask, old_count, new_count); });
    }
    void on_playlist_renamed(std::size_t playlist, const char* new_name,
                             std::size_t name_length) override {
        pass([&](callback& s) { s.on_playlist_renamed(playlist, new_name, name_length); });
    }
    void on_default_format_changed() override {
        pass([](callback& s) { s.on_default_format_changed(); });
    }
    void on_playback_order_changed(std::size_t new_index) override {
        pass([&](callback& s) { s.on_playback_order_changed(new_index); });
    }
    void on_playlist_locked(std::size_t playlist, bool locked) override {
        pass([&](callback& s) { s.on_playlist_locked(playlist, locked); });
    }
    // Goes through the edge like the notifications, so a contained failure gives 0.
    std::uint32_t get_flags() override {
        return pass([](callback& s) { return s.get_flags(); });
    }
};

class playback_statistics_collector_edge final
    : public service_edge<playback_statistics_collector> {
  public:
    using service_edge::service_edge;
    // A contained failure drops whatever the inner object had not yet done for this play; the edge
    // does not try again.
    void on_item_played(metadb_handle* track) override {
        pass([&](playback_statistics_collector& s) { s.on_item_played(track); });
    }
};

// Shares some operation names with the playlist callback, but these take only the list of items,
// with no playlist index or mask.
class library_callback_edge final : public service_edge<library_callback> {
    using list = metadb_handle_list_cref;

  public:
    using service_edge::service_edge;
    // One call may carry many items; the list goes on whole, so counting calls and counting items
    // are both left to the inner object.
    void on_items_added(const list& items) override {
        pass([&](library_callback& s) { s.on_items_added(items); });
    }
    void on_items_removed(const list& items) override {
        pass([&](library_callback& s) { s.on_items_removed(items); });
    }
    void on_items_modified(const list& items) override {
        pass([&](library_callback& s) { s.on_items_modified(items); });
    }
};

}  // namespace tallyscope
