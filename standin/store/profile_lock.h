#pragma once
// A profile is used by one stand-in at a time. Two of them on one profile would each save the
// store they started from plus their own session, and the later save would wipe out the earlier
// one's; so the program holds a lock on PROFILE/standin.lock for as long as it runs, and a second
// program on the same profile is refused. The operating system drops the lock when its holder
// ends, however it ends; the file itself stays, and a lock file that nobody holds blocks nothing.

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tallyscope::standin {

// Another stand-in holds the profile; what() names it ("in use by another standin (process N)").
class profile_busy : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class profile_lock {
  public:
    static constexpr std::string_view file_name = "standin.lock";

    // Takes the lock of the profile folder `profile`, creating the folder when it is missing, and
    // writes this process's number into the lock file. profile_busy when another holds it;
    // file_error when it cannot be taken at all.
    explicit profile_lock(const std::filesystem::path& profile);
    profile_lock(const profile_lock&) = delete;
    profile_lock& operator=(const profile_lock&) = delete;
    ~profile_lock();

  private:
#if defined(_WIN32)
    void* handle_;
#else
    int file_;
    int folder_;  // the configuration folder, which two profiles may share through a link
#endif
};

}  // namespace tallyscope::standin
