#pragma once
// Everything the module is, in one object: the store and the host-service access, the stored
// format, the twelve services with their factories and the entry table. The module holds one
// instance for its whole life; tests build their own.

#include <array>
#include <string>

#include "command_sets.h"
#include "component_installation_validator_filename.h"
#include "componentversion_myimpl.h"
#include "entry.h"
#include "host_services.h"
#include "library_callback_tallyscope.h"
#include "menu_groups.h"
#include "module_edge.h"
#include "persistence.h"
#include "play_callback_tallyscope.h"
#include "playback_statistics_collector_tallyscope.h"
#include "playlist_callback_tallyscope.h"
#include "service.h"
#include "service_edges.h"
#include "session_lifecycle.h"
#include "store.h"

namespace tallyscope {

inline constexpr std::size_t service_count = 12;

class component {
  public:
    // Failures are contained at the module's edge where host and module cannot share them.
    explicit component(bool contain_failures = failures_contained)
        : boundary{services, contain_failures} {}
    component(const component&) = delete;
    component& operator=(const component&) = delete;

    // What the exported entry point does: keeps the host's interface object and the module
    // handle, and hands out the entry table.
    foobar2000_client& attach(foobar2000_api* api, void* instance) noexcept;
    foobar2000_client& client() noexcept { return client_; }

  private:
    class entry_table final : public foobar2000_client {
      public:
        explicit entry_table(component& owner) noexcept : owner_(owner) {}
        std::uint32_t get_version() override;
        service_factory_base* get_service_list() override;
        void get_config(stream_writer& stream, abort_callback& abort) override;
        void set_config(stream_reader& stream, abort_callback& abort) override;
        void set_library_path(const char* path, const char* name) override;
        void services_init(bool available) override;
        bool is_debug() override;

      private:
        component& owner_;
    };

  public:
    // Declared in the order they must be built: each member only uses those above it.
    store tallies;
    host_services services;
    module_edge boundary{services, failures_contained};
    config_io config{tallies};
    void* module_instance = nullptr;
    std::string module_path;
    std::string module_name;

    componentversion_myimpl version{module_name};
    component_installation_validator_filename validator{module_path};
    start init_quit{tallies, services};
    mainmenu_commands_tallyscope report_commands{tallies, services};
    mainmenu_group_popup_impl submenu{submenu_group};
    mainmenu_commands_reset reset_commands{tallies, services};
    mainmenu_group_popup_impl reset_submenu{reset_submenu_group};
    mainmenu_commands_monitor_events monitor_command{tallies, services};
    play_callback_tallyscope play_callback{tallies, services};
    playlist_callback_tallyscope playlist_callback{tallies, services};
    playback_statistics_collector_tallyscope statistics_collector{tallies, services};
    library_callback_tallyscope library_callback{tallies, services};

    // What the host calls: the objects above, behind the edge.
    componentversion_edge edge_version{version, boundary};
    installation_validator_edge edge_validator{validator, boundary};
    initquit_edge edge_init_quit{init_quit, boundary};
    mainmenu_commands_edge edge_report_commands{report_commands, boundary};
    mainmenu_group_popup_edge edge_submenu{submenu, boundary};
    mainmenu_commands_edge edge_reset_commands{reset_commands, boundary};
    mainmenu_group_popup_edge edge_reset_submenu{reset_submenu, boundary};
    mainmenu_commands_edge edge_monitor_command{monitor_command, boundary};
    play_callback_edge edge_play_callback{play_callback, boundary};
    playlist_callback_edge edge_playlist_callback{playlist_callback, boundary};
    playback_statistics_collector_edge edge_statistics_collector{statistics_collector, boundary};
    library_callback_edge edge_library_callback{library_callback, boundary};

    // Each factory links itself at the head, so the host walks them from the last to the first.
    service_factory_base* service_list = nullptr;
    std::array<service_factory_static, service_count> factories{{
        {componentversion::class_guid, service_list, edge_version},
        {component_installation_validator::class_guid, service_list, edge_validator},
        {initquit::class_guid, service_list, edge_init_quit},
        {mainmenu_commands::class_guid, service_list, edge_report_commands},
        {mainmenu_group::class_guid, service_list, edge_submenu},
        {mainmenu_commands::class_guid, service_list, edge_reset_commands},
        {mainmenu_group::class_guid, service_list, edge_reset_submenu},
        {mainmenu_commands::class_guid, service_list, edge_monitor_command},
        {play_callback_static::class_guid, service_list, edge_play_callback},
        {playlist_callback_static::class_guid, service_list, edge_playlist_callback},
        {playback_statistics_collector::class_guid, service_list, edge_statistics_collector},
        {library_callback::class_guid, service_list, edge_library_callback},
    }};

  private:
    entry_table client_{*this};
};

}  // namespace tallyscope
