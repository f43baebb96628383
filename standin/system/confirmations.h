#pragma once
// The confirmation boxes that the module shows: each takes the next answer that a session queued;
// a box with no answer queued is answered No. The host says on standard error what each box asked
// and how it was answered, and which box the system could not show, and why.

#include <algorithm>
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
    // Whether a Yes is among the answers that no box took yet.
    bool yes_queued() const;
    // How many boxes the system could not show.
    std::size_t not_shown() const;
    int answer_box(std::u16string_view caption, std::u16string_view text, unsigned style) override;
    void box_not_shown(std::u16string_view caption, std::u16string_view text,
                       std::string_view reason) override;

  private:
    host_output& output_;
    mutable std::mutex mutex_;
    std::deque<bool> answers_;
    std::size_t not_shown_ = 0;
};

}  // namespace tallyscope::standin
