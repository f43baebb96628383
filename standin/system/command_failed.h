#pragma once

#include <stdexcept>

namespace tallyscope::standin {

// A command that the host cannot carry out as asked (nothing is playing, no such menu command);
// the session reports it with the command's line and goes on.
class command_failed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tallyscope::standin
