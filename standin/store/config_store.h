#pragma once
// The host's configuration store of one module: PROFILE/configuration/NAME.cfg, holding exactly
// the byte stream that the module writes when the host asks for its configuration.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "durable_file.h"
#include "store_reader.h"

namespace tallyscope::standin {

class config_store {
  public:
    // The store of the module file `module_name` in the profile folder `profile`.
    config_store(const std::filesystem::path& profile, std::string_view module_name);

    const std::filesystem::path& file() const noexcept { return file_; }
    // The stored stream, read from the file as the module takes it; nothing when there is no
    // store yet. file_error when there is one that cannot be read: not a regular file, a link
    // that leads nowhere, a file that the system will not open.
    std::unique_ptr<store_reader> open() const;
    // Moves the store aside as NAME.cfg.bad-N, with the first N from 1 that is free, before
    // anything can overwrite it; returns the new name. file_error when it cannot be moved.
    std::filesystem::path keep_aside() const;
    // Replaces the store with `content` through a temporary file that is flushed and renamed, so
    // that a failure leaves the old store as it was; file_error says what failed. A store that is
    // a link stays one: the file it leads to is replaced, through a temporary file beside it.
    void save(std::span<const std::uint8_t> content) const;

  private:
    std::filesystem::path file_;
};

}  // namespace tallyscope::standin
