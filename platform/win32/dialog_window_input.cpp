// A person's actions on the native controls handed to the layer one at a time, and what
// follows each: the messages it posted delivered, the controls shown as the layer has them,
// the focus where the layer has it. Enter, Escape, Tab and F1 are taken from the loop before
// any control sees them, as they belong to the layer.
#include "dialog_window.h"

#include "dropped_files.h"
#include "platform/edit_change.h"
#include "platform/window_host.h"
#include "text_utf16.h"

#include <optional>

#include <commctrl.h>
#include <shellapi.h>

namespace platform::win32 {
namespace {

bool TakesFocusOnClick(ControlKind kind) {
    return kind != ControlKind::Static && kind != ControlKind::GroupBox &&
           kind != ControlKind::UpDown;  // a press of an arrow leaves the focus where it was
}

}  // namespace

template <class Action>
void DialogWindow::person(Action&& action) {
    if (dialog_ == nullptr || mirroring_) {
        return;
    }
    ++personDepth_;
    action();
    --personDepth_;
    if (personDepth_ == 0 && dialog_ != nullptr) {
        deliverPosted();
        showVolatileState();
        applyFocus();
    }
}

void DialogWindow::deliverPosted() {
    DeliverPostedWhenIdle(dialog_, personDepth_);
}

void DialogWindow::messagePosted() {
    PostMessageW(window_, WM_APP, 0, 0);
}

bool DialogWindow::preTranslate(const MSG& message) {
    if (dialog_ == nullptr || (message.hwnd != window_ && GetParent(message.hwnd) != window_)) {
        return false;
    }
    switch (message.message) {
        case WM_KEYDOWN: {
            std::optional<Key> key;
            const Child* focused = findById(dialog_->focus());
            switch (message.wParam) {
                case VK_RETURN:
                    key = Key::Enter;
                    break;
                case VK_ESCAPE:
                    key = Key::Escape;
                    break;
                case VK_TAB:
                    if (GetKeyState(VK_CONTROL) >= 0) {
                        key = GetKeyState(VK_SHIFT) < 0 ? Key::ShiftTab : Key::Tab;
                    }
                    break;
                case VK_F1:
                    key = Key::Help;
                    break;
                case VK_UP:
                case VK_DOWN:
                    // The up-down control has no buddy to take its arrow keys: the layer does.
                    if (focused != nullptr && focused->control->kind() == ControlKind::UpDown) {
                        key = message.wParam == VK_UP ? Key::Up : Key::Down;
                    }
                    break;
                default:
                    break;
            }
            if (!key) {
                return false;
            }
            person([&] { dialog_->personKey(*key); });
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The layer moves the focus first, so that the title's kill-focus comes before the
            // notification of the control clicked.
            if (const Child* child = findByWindow(message.hwnd);
                child != nullptr && TakesFocusOnClick(child->control->kind())) {
                const int id = child->control->id();
                person([&] { dialog_->personFocus(id); });
            }
            return false;
        default:
            return false;
    }
}

void DialogWindow::OnCommand(HWND from, int code) {
    Child* child = findByWindow(from);
    if (child == nullptr || mirroring_) {
        return;
    }
    const int id = child->control->id();
    switch (child->control->kind()) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            if (code == BN_CLICKED) {
                person([&] { dialog_->personClick(id); });
            }
            break;
        case ControlKind::ListBox:
            // The native list reports a click on its selected row and an arrow key at either
            // end as a selection change, sends nothing for a click below its rows and a
            // double click wherever it lands: the layer's own rules, passed on as they come.
            if (code == LBN_SELCHANGE) {
                const int selection = static_cast<int>(SendMessageW(from, LB_GETCURSEL, 0, 0));
                person([&] { dialog_->personSelect(id, selection); });
            } else if (code == LBN_DBLCLK) {
                person([&] { dialog_->personDoubleClick(id); });
            }
            break;
        case ControlKind::Edit:
            if (code == EN_CHANGE) {
                OnEditChange(*child);
            }
            break;
        default:
            break;
    }
}

void DialogWindow::OnNotify(const NMHDR& header, LPARAM lParam, LRESULT& result) {
    Child* child = findByWindow(header.hwndFrom);
    if (child == nullptr || child->control->kind() != ControlKind::UpDown ||
        header.code != static_cast<UINT>(UDN_DELTAPOS)) {
        return;
    }
    const auto* press = reinterpret_cast<const NMUPDOWN*>(lParam);
    const int id = child->control->id();
    const bool up = press->iDelta > 0;
    person([&] { dialog_->personUpDown(id, up); });
    result = 1;  // the native position stays in the middle; the layer holds the real one
}

// Every change of a person's reaches here, typed or pasted, and passes the layer's filter.
void DialogWindow::OnEditChange(Child& child) {
    const auto* edit = dynamic_cast<const Edit*>(child.control);
    if (edit == nullptr || dialog_ == nullptr || mirroring_) {
        return;
    }
    const int length = GetWindowTextLengthW(child.window);
    std::wstring value(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(child.window, value.data(), length + 1);
    value.resize(static_cast<std::size_t>(length));
    const std::wstring old = child.shownText;
    if (value == old) {
        return;
    }
    const FilteredEdit<std::wstring> filtered = FilterEditChange(
        *edit, old, std::move(value), [](const std::wstring& shown) { return Utf8(shown); },
        [](const std::string& bytes) { return Utf16(bytes); });
    value = filtered.value;
    if (filtered.corrected) {
        mirroring_ = true;
        SetWindowTextW(child.window, value.c_str());
        const auto caret = static_cast<WPARAM>(filtered.caret);
        SendMessageW(child.window, EM_SETSEL, caret, static_cast<LPARAM>(caret));
        mirroring_ = false;
    }
    child.shownText = value;
    if (value != old) {
        const int id = edit->id();
        const std::string bytes = Utf8(value);
        person([&] { dialog_->personSetText(id, bytes); });
    }
}

// The close box, Close in the system menu and Alt+F4: the layer ends the dialog through its
// own WM_CLOSE.
void DialogWindow::OnCloseBox() {
    person([&] { dialog_->personCloseBox(); });
}

// Every file of the drop, by index from 0, in the order they arrived.
void DialogWindow::OnDropFiles(Child& child, HDROP drop) {
    const std::vector<std::string> paths = DroppedPaths(drop);
    const int id = child.control->id();
    person([&] { dialog_->personDrop(id, paths); });
}

}  // namespace platform::win32
