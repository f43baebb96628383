#include "windows_message_boxes.h"

#if defined(_WIN32)

#include <algorithm>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform.h"

namespace tallyscope::standin {

namespace {

// The dialog class of every message box, and the identifier of its text.
constexpr wchar_t message_box_class[] = L"#32770";
constexpr int message_box_text_id = 0xFFFF;
// Marks a box that was answered already, since a box may be activated more than once.
constexpr wchar_t answered_property[] = L"tallyscope-standin.answered";

struct thread_boxes {
    HHOOK hook = nullptr;
    std::vector<box_answerer*> answerers;
};

thread_boxes& this_thread() {
    thread_local thread_boxes boxes;
    return boxes;
}

std::u16string text_of(HWND window) {
    if (!window) return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return std::u16string(text.begin(), text.end());
}

bool is_message_box(HWND window) {
    wchar_t name[16]{};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return std::wstring_view(name) == message_box_class &&
           GetDlgItem(window, message_box_text_id) != nullptr;
}

void answer(HWND box, box_answerer& boxes) {
    SetPropW(box, answered_property, box);
    const bool yes_no = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO);
    int button = 0;
    // Nothing may unwind into the system's code that calls the hook; a box that cannot be asked
    // about is answered No all the same, so that it does not wait for ever.
    try {
        button = boxes.answer_box(text_of(box), text_of(GetDlgItem(box, message_box_text_id)),
                                  yes_no ? MB_YESNO : MB_OK);
    } catch (...) {
    }
    if (!GetDlgItem(box, button)) button = yes_no ? IDNO : IDOK;
    // What the button itself sends when it is clicked; the box's own message loop takes it.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

LRESULT CALLBACK on_window_event(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_DESTROYWND) RemovePropW(reinterpret_cast<HWND>(wparam), answered_property);
    if (code == HCBT_ACTIVATE) {
        const auto window = reinterpret_cast<HWND>(wparam);
        auto& boxes = this_thread();
        if (!boxes.answerers.empty() && is_message_box(window) &&
            !GetPropW(window, answered_property))
            answer(window, *boxes.answerers.back());
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

int WINAPI watched_message_box(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // A box that cannot be shown gives 0 on Windows, -1 under Wine without a display.
    const int button = MessageBoxW(owner, text, caption, type);
    if (button > 0) return button;
    const DWORD code = GetLastError();
    auto& boxes = this_thread();
    if (!boxes.answerers.empty()) {
        const auto utf16 = [](LPCWSTR t) {
            return t ? std::u16string_view(reinterpret_cast<const char16_t*>(t)) : u"";
        };
        try {
            boxes.answerers.back()->box_not_shown(
                utf16(caption), utf16(text),
                std::system_category().message(static_cast<int>(code)));
        } catch (...) {
            // Nothing may unwind into the module.
        }
    }
    SetLastError(code);
    return button;
}

static_assert(std::is_same_v<decltype(&watched_message_box), decltype(&::MessageBoxW)>);

const platform_control::import_substitute watched_calls[] = {
    {"MessageBoxW", reinterpret_cast<void (*)()>(&watched_message_box)},
};

}  // namespace

std::span<const platform_control::import_substitute> watched_message_box_calls() {
    return watched_calls;
}

void answer_message_boxes(box_answerer& answerer) {
    auto& boxes = this_thread();
    if (!boxes.hook)
        boxes.hook = SetWindowsHookExW(WH_CBT, on_window_event, nullptr, GetCurrentThreadId());
    boxes.answerers.push_back(&answerer);
}

void stop_answering_message_boxes(box_answerer& answerer) noexcept {
    auto& boxes = this_thread();
    std::erase(boxes.answerers, &answerer);
    if (boxes.answerers.empty() && boxes.hook) {
        UnhookWindowsHookEx(boxes.hook);
        boxes.hook = nullptr;
    }
}

}  // namespace tallyscope::standin

#endif
