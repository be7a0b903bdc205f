// A person's actions on the dialog: focus, keys, clicks, selections, typing, the arrows of
// the up-down control, the close box and dropped files, each with the notifications the
// dialog expects and in the order it expects them.
#include "platform/dialog.h"

#include <algorithm>

#include "platform/host.h"

namespace platform {
namespace {

// Statics and frames never take the focus.
bool TakesFocus(const Control& control) {
    return control.kind() != ControlKind::Static && control.kind() != ControlKind::GroupBox;
}

constexpr int kUpDownLowest = 0;
constexpr int kUpDownHighest = 100;

}  // namespace

bool Dialog::acceptsInput(int controlId) const {
    if (!isOpen() || inModal()) {
        return false;
    }
    const Control* control = GetDlgItem(controlId);
    return control != nullptr && control->isEnabled();
}

void Dialog::command(int controlId, int code) {
    Message message{WM_COMMAND, MakeCommandParam(controlId, code)};
    dispatch(message);
}

void Dialog::setFocus(int controlId) {
    if (controlId != 0 && GetDlgItem(controlId) == nullptr) {
        return;
    }
    moveFocus(controlId);
}

// An edit that loses the focus tells the dialog, before anything the new focus leads to.
void Dialog::moveFocus(int controlId) {
    if (controlId == focus_) {
        return;
    }
    const Control* left = GetDlgItem(focus_);
    focus_ = controlId;
    if (host_ != nullptr) {
        host_->focusChanged(*this);
    }
    if (left != nullptr && left->kind() == ControlKind::Edit && host_ != nullptr && !ended_) {
        command(left->id(), EN_KILLFOCUS);
    }
}

// The next enabled tab-stop control after `from` in template order, wrapping; 0 when none.
// From no control (0), forward starts at the first control and backward at the last.
int Dialog::nextTabStop(int from, int step) const {
    const int count = static_cast<int>(controls_.size());
    if (count == 0) {
        return 0;
    }
    int start = -1;
    for (int i = 0; i < count; ++i) {
        if (controls_[static_cast<std::size_t>(i)]->id() == from && from != 0) {
            start = i;
            break;
        }
    }
    if (start == -1) {
        start = step > 0 ? count - 1 : 0;
    }
    for (int n = 1; n <= count; ++n) {
        const int i = ((start + step * n) % count + count) % count;
        const Control& control = *controls_[static_cast<std::size_t>(i)];
        if (control.hasStyle(WS_TABSTOP) && control.isEnabled()) {
            return control.id();
        }
    }
    return 0;
}

void Dialog::personClick(int controlId) {
    if (!acceptsInput(controlId)) {
        return;
    }
    Control& control = *GetDlgItem(controlId);
    if (!TakesFocus(control) || control.kind() == ControlKind::UpDown) {
        return;  // the arrows are pressed through personUpDown
    }
    moveFocus(controlId);
    if (!isOpen()) {
        return;
    }
    switch (control.kind()) {
        case ControlKind::PushButton:
            break;
        case ControlKind::CheckBox: {
            auto& box = static_cast<CheckBox&>(control);
            box.setCheck(box.getCheck() == 0 ? 1 : 0);
            break;
        }
        case ControlKind::RadioButton: {
            // The group runs from the nearest WS_GROUP at or before the radio to the next one.
            const auto at = std::find_if(controls_.begin(), controls_.end(),
                                         [&](const auto& c) { return c.get() == &control; });
            auto first = at;
            while (first != controls_.begin() && !(*first)->hasStyle(WS_GROUP)) {
                --first;
            }
            auto last = at + 1;
            while (last != controls_.end() && !(*last)->hasStyle(WS_GROUP)) {
                ++last;
            }
            for (auto it = first; it != last; ++it) {
                if ((*it)->kind() == ControlKind::RadioButton && it != at) {
                    auto& other = static_cast<RadioButton&>(**it);
                    if (other.getCheck() != 0) {
                        other.setCheck(0);
                    }
                }
            }
            static_cast<RadioButton&>(control).setCheck(1);
            break;
        }
        default:
            return;  // a click into a list or an edit only takes the focus
    }
    command(controlId, BN_CLICKED);
}

// As the native list box: a click takes the focus wherever it lands; on a row it selects
// that row and reports it, also when the row was selected already, so the dialog takes the
// details over and shows them again; below the last row it does nothing more.
void Dialog::personSelect(int listId, int index) {
    auto* list = item<ListBox>(listId);
    if (!acceptsInput(listId) || list == nullptr) {
        return;
    }
    moveFocus(listId);
    if (!isOpen() || index < 0 || index >= list->getCount()) {
        return;
    }
    list->setCurSel(index);
    command(listId, LBN_SELCHANGE);
}

// Anywhere in the list, on an empty one too: the first click has had its say already.
void Dialog::personDoubleClick(int listId) {
    if (acceptsInput(listId) && item<ListBox>(listId) != nullptr) {
        command(listId, LBN_DBLCLK);
    }
}

void Dialog::personFocus(int controlId) {
    if (acceptsInput(controlId) && TakesFocus(*GetDlgItem(controlId))) {
        moveFocus(controlId);
    }
}

void Dialog::personType(int editId, std::string_view text) {
    auto* edit = item<Edit>(editId);
    if (!acceptsInput(editId) || edit == nullptr) {
        return;
    }
    moveFocus(editId);
    if (!isOpen()) {
        return;
    }
    const std::string accepted = edit->acceptedInsertion(edit->GetWindowText(), text);
    if (!accepted.empty()) {
        edit->SetWindowText(edit->GetWindowText() + accepted);
    }
}

void Dialog::personSetText(int editId, std::string_view text) {
    auto* edit = item<Edit>(editId);
    if (!acceptsInput(editId) || edit == nullptr) {
        return;
    }
    moveFocus(editId);
    if (isOpen()) {
        edit->SetWindowText(text);
    }
}

void Dialog::personKey(Key key) {
    if (!isOpen() || inModal()) {
        return;
    }
    Control* focused = GetDlgItem(focus_);
    switch (key) {
        case Key::Tab:
        case Key::ShiftTab: {
            const int next = nextTabStop(focus_, key == Key::Tab ? 1 : -1);
            if (next != 0) {
                moveFocus(next);
            }
            return;
        }
        case Key::Enter:
            if (focused != nullptr && focused->kind() == ControlKind::PushButton &&
                focused->isEnabled()) {
                command(focus_, BN_CLICKED);
            } else {
                command(IDOK, 0);
            }
            return;
        case Key::Escape:
            command(IDCANCEL, 0);
            return;
        case Key::Help:
            command(ID_HELP, 0);
            return;
        case Key::Up:
        case Key::Down:
            if (focused == nullptr || !focused->isEnabled()) {
                return;
            }
            if (focused->kind() == ControlKind::UpDown && focused->hasStyle(UDS_ARROWKEYS)) {
                personUpDown(focus_, key == Key::Up);
            } else if (auto* list = dynamic_cast<ListBox*>(focused); list != nullptr) {
                const int count = list->getCount();
                if (count == 0) {
                    return;
                }
                // At either end the row stays and is reported again, as a click on it is.
                const int current = list->getCurSel();
                const int wanted = current < 0 ? 0 : current + (key == Key::Up ? -1 : 1);
                personSelect(focus_, std::clamp(wanted, 0, count - 1));
            }
            return;
    }
}

void Dialog::personUpDown(int upDownId, bool up) {
    auto* upDown = item<UpDown>(upDownId);
    if (!acceptsInput(upDownId) || upDown == nullptr) {
        return;
    }
    // Sent at either end of the range too: the handler decides, not the range.
    NMUpDown press{upDownId, upDown->position_, up ? -1 : 1};
    Message message{WM_NOTIFY, MakeCommandParam(upDownId, UDN_DELTAPOS)};
    message.upDown = &press;
    dispatch(message);
    if (message.result != 0) {
        return;
    }
    const int moved = std::clamp(upDown->position_ + press.iDelta, kUpDownLowest, kUpDownHighest);
    if (moved != upDown->position_) {
        upDown->position_ = moved;
        upDown->notifyHost({ControlChange::Position});
    }
}

void Dialog::personCloseBox() {
    if (!isOpen() || inModal()) {
        return;
    }
    Message message{WM_SYSCOMMAND, static_cast<std::uintptr_t>(SC_CLOSE)};
    dispatch(message);
}

void Dialog::personDrop(int controlId, std::vector<std::string> paths) {
    if (!acceptsInput(controlId) || !GetDlgItem(controlId)->hasStyle(WS_EX_ACCEPTFILES)) {
        return;
    }
    const DropFiles drop{std::move(paths)};
    Message message{WM_DROPFILES};
    message.drop = &drop;
    dispatch(message);
}

}  // namespace platform
