#pragma once
// A track as the host knows it: a name for the session scripts, its title-format fields, and the
// host's metadata lock, whose depth the host checks after each notification that carries it.

#include <string>
#include <string_view>

#include "metadb.h"
#include "title_format.h"

namespace tallyscope::standin {

class track final : public metadb_handle {
  public:
    explicit track(std::string name) : name_(std::move(name)) {}
    track(const track&) = delete;
    track& operator=(const track&) = delete;
    ~track() = default;

    const std::string& name() const noexcept { return name_; }
    // A track the host reuses for another (a followed player's next one) takes that one's name.
    void rename(std::string name) { name_ = std::move(name); }
    const field_map& fields() const noexcept { return fields_; }
    // Takes the fields of a new definition; names are kept in lower case.
    void set_fields(const field_map& fields);
    // The track's length from its `length_seconds` field; 0 when it has none or no positive one.
    double length_seconds() const;

    // The host owns its tracks, so references are counted only to answer the module.
    int service_add_ref() noexcept override { return ++references_; }
    int service_release() noexcept override { return --references_; }
    bool service_query(service_base*& out, const GUID& guid) override;

    void metadb_lock() override { ++lock_depth_; }
    void metadb_unlock() override { --lock_depth_; }
    int lock_depth() const noexcept { return lock_depth_; }
    bool format_title(titleformat_hook* hook, string_base& out,
                      const titleformat_object_ptr& script,
                      titleformat_text_filter* filter) override;

  private:
    std::string name_;
    field_map fields_;
    // Read from `length_seconds` when the fields are set: the player asks every second.
    double length_seconds_ = 0;
    int references_ = 1;
    int lock_depth_ = 0;
};

}  // namespace tallyscope::standin
