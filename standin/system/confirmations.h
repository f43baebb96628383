#pragma once
// The confirmation boxes that the module shows: each takes the next answer that a session queued;
// a box with no answer queued is answered No. The host says on standard error what each box asked
// and how it was answered.

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "host_output.h"
#include "operating_system.h"

namespace tallyscope::standin {

class confirmations final : public box_answerer {
  public:
    explicit confirmations(host_output& output) : output_(output) {}

    void queue_answer(bool yes);
    std::size_t queued() const;
    int answer_box(std::u16string_view caption, std::u16string_view text, unsigned style) override;

  private:
    host_output& output_;
    mutable std::mutex mutex_;
    std::deque<bool> answers_;
};

}  // namespace tallyscope::standin
