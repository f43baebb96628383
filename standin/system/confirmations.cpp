/*
 * Answers confirmation boxes from a first-in, first-out queue and reports each one through the
 * host's output. One mutex guards the queue and the count of boxes not shown, so answers may be
 * queued on one thread and taken on another. The mutex is released before a message is written, so
 * slow output holds up no other caller.
 */
#include "confirmations.h"

#include "platform.h"
#include "text_conversions.h"

namespace tallyscope::standin {

void confirmations::queue_answer(bool yes) {
    std::lock_guard lock(mutex_);
    answers_.push_back(yes);
}

std::size_t confirmations::queued() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

bool confirmations::yes_queued() const {
    std::lock_guard lock(mutex_);
    return std::find(answers_.begin(), answers_.end(), true) != answers_.end();
}

std::size_t confirmations::not_shown() const {
    std::lock_guard lock(mutex_);
    return not_shown_;
}

// Takes no answer from the queue: a queued Yes stays for the next box that is shown.
void confirmations::box_not_shown(std::u16string_view caption, std::u16string_view text,
                                  std::string_view reason) {
    {
        std::lock_guard lock(mutex_);
        ++not_shown_;
    }
    output_.message("host: the confirmation box \"" + utf16_to_utf8(caption) +
                    "\": " + utf16_to_utf8(text) + " could not be shown: " + std::string(reason) +
                    "; the module takes it as No");
}

int confirmations::answer_box(std::u16string_view caption, std::u16string_view text, unsigned) {
    std::unique_lock lock(mutex_);
    const bool queued_answer = !answers_.empty();
    // The front may be read only when the queue is not empty; otherwise the answer stays No.
    const bool yes = queued_answer && answers_.front();
    if (queued_answer) answers_.pop_front();
    lock.unlock();
    output_.message("host: confirmation box \"" + utf16_to_utf8(caption) +
                    "\": " + utf16_to_utf8(text) + " Answered " + (yes ? "Yes" : "No") +
                    (queued_answer ? "." : ", since no answer was queued."));
    return yes ? IDYES : IDNO;
}

}  // namespace tallyscope::standin
