#pragma once
// The module's edge: the objects that the host calls where one of its own failures can arise
// inside the module (a service not found, a bug check, a store cut short). On Windows the module
// links its own static runtime with its own unwinder, so such a failure must never unwind into the
// host: it is caught here and its text handed to the host's failure sink, and the host reports it
// as it would report the failure itself. Elsewhere host and module share one runtime and the
// failure travels back to the host as it is, unless the build contains failures everywhere
// (TALLYSCOPE_CONTAIN_FAILURES), so that the same path is tested on Linux.

#include <cstdint>
#include <utility>

#include "exceptions.h"
#include "host_services.h"
#include "initquit.h"
#include "mainmenu.h"
#include "play_callback.h"
#include "service.h"

namespace tallyscope {

#if defined(_WIN32) || defined(TALLYSCOPE_CONTAIN_FAILURES)
inline constexpr bool failures_contained = true;
#else
inline constexpr bool failures_contained = false;
#endif

class module_edge {
  public:
    module_edge(const host_services& services, bool contain) noexcept
        : services_(services), contain_(contain) {}

    // Runs what the host asked for. Contained, a host failure ends it and goes to the host's one
    // failure sink; a host without one (or with several) cannot be told, and the failure is
    // dropped.
    template <class Operation>
    void run(Operation&& operation) const {
        if (!contain_) {
            std::forward<Operation>(operation)();
            return;
        }
        try {
            std::forward<Operation>(operation)();
        } catch (const host_exception& failure) {
            hand_to_host(failure.what());
        }
    }
    bool contains() const noexcept { return contain_; }

  private:
    void hand_to_host(const char* message) const noexcept;

    const host_services& services_;
    bool contain_;
};

class initquit_edge final : public service_static<initquit> {
  public:
    initquit_edge(initquit& inner, const module_edge& edge) noexcept : inner_(inner), edge_(edge) {}
    void on_init() override {
        edge_.run([&] { inner_.on_init(); });
    }
    void on_quit() override {
        edge_.run([&] { inner_.on_quit(); });
    }

  private:
    initquit& inner_;
    const module_edge& edge_;
};

// Every notification passes the edge, though only the new track's sampling asks the host for
// services today.
class play_callback_edge final : public service_static<play_callback_static> {
  public:
    play_callback_edge(play_callback_static& inner, const module_edge& edge) noexcept
        : inner_(inner), edge_(edge) {}
    void on_playback_starting(std::uint32_t command, bool paused) override {
        edge_.run([&] { inner_.on_playback_starting(command, paused); });
    }
    void on_playback_new_track(metadb_handle* track) override {
        edge_.run([&] { inner_.on_playback_new_track(track); });
    }
    void on_playback_stop(std::uint32_t reason) override {
        edge_.run([&] { inner_.on_playback_stop(reason); });
    }
    void on_playback_seek(double time) override {
        edge_.run([&] { inner_.on_playback_seek(time); });
    }
    void on_playback_pause(bool state) override {
        edge_.run([&] { inner_.on_playback_pause(state); });
    }
    void on_playback_edited(metadb_handle* track) override {
        edge_.run([&] { inner_.on_playback_edited(track); });
    }
    void on_playback_dynamic_info(const file_info& info) override {
        edge_.run([&] { inner_.on_playback_dynamic_info(info); });
    }
    void on_playback_dynamic_info_track(const file_info& info) override {
        edge_.run([&] { inner_.on_playback_dynamic_info_track(info); });
    }
    void on_playback_time(double time) override {
        edge_.run([&] { inner_.on_playback_time(time); });
    }
    void on_volume_change(float new_volume) override {
        edge_.run([&] { inner_.on_volume_change(new_volume); });
    }
    std::uint32_t get_flags() override { return inner_.get_flags(); }

  private:
    play_callback_static& inner_;
    const module_edge& edge_;
};

// Only executing a command can fail; the rest answers from the set's table.
class mainmenu_commands_edge final : public service_static<mainmenu_commands> {
  public:
    mainmenu_commands_edge(mainmenu_commands& inner, const module_edge& edge) noexcept
        : inner_(inner), edge_(edge) {}
    std::uint32_t get_command_count() override { return inner_.get_command_count(); }
    GUID get_command(std::uint32_t index) override { return inner_.get_command(index); }
    void get_name(std::uint32_t index, string_base& out) override { inner_.get_name(index, out); }
    bool get_description(std::uint32_t index, string_base& out) override {
        return inner_.get_description(index, out);
    }
    GUID get_parent() override { return inner_.get_parent(); }
    std::uint32_t get_sort_priority() override { return inner_.get_sort_priority(); }
    bool get_display(std::uint32_t index, string_base& text, std::uint32_t& flags) override {
        return inner_.get_display(index, text, flags);
    }
    void execute(std::uint32_t index, service_ptr callback) override {
        edge_.run([&] { inner_.execute(index, std::move(callback)); });
    }

  private:
    mainmenu_commands& inner_;
    const module_edge& edge_;
};

}  // namespace tallyscope
