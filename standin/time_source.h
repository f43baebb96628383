#pragma once

namespace tallyscope::standin {

// How host time passes, one second at a time: in a session script it is virtual and passes at
// once; an interactive session lets it pass in real time.
class time_source {
  public:
    virtual void let_second_pass() = 0;

  protected:
    ~time_source() = default;
};

}  // namespace tallyscope::standin
