#pragma once
// On Windows the module's confirmation boxes are the system's own message boxes. While an
// answerer is registered for a thread, a hook on that thread sees each message box as it is
// activated, reads its caption and text off the window, asks the answerer, and presses the button
// it chose, as a user would: the box is really shown, and answered.

#if defined(_WIN32)

#include <span>

#include "operating_system.h"
#include "platform_control.h"

namespace tallyscope::standin {

// From now on the message boxes of the calling thread are answered by `boxes`; of several
// answerers registered on one thread, the last one answers.
void answer_message_boxes(box_answerer& boxes);
// Stops `boxes` answering; the hook goes when no answerer is left on the thread.
void stop_answering_message_boxes(box_answerer& boxes) noexcept;

// The system's MessageBoxW, watched: a box that it cannot show is told to the answerer of the
// calling thread (box_not_shown, with the system's reason), and fails as before.
std::span<const platform_control::import_substitute> watched_message_box_calls();

}  // namespace tallyscope::standin

#endif
