// A person's actions on the widgets passed to the layer one at a time, and what follows each:
// the messages it posted delivered, the widgets shown as the layer has them, the modal loop
// ended once the dialog has.
#include "dialog_window.h"

#include "platform/edit_change.h"
#include "platform/window_host.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "gtk_tweaks.h"
#include "text_bytes.h"

namespace platform::wx {

// A person's action, handed to the layer; afterwards the widgets show the layer's state again
// and what the handlers posted runs.
template <class Action>
void DialogWindow::person(Action&& action) {
    if (dialog_ == nullptr) {
        return;
    }
    // Whatever a person does between two presses on the list, they make no double click.
    firstPress_.open = false;
    ++personDepth_;
    action();
    --personDepth_;
    if (personDepth_ == 0) {
        afterPersonAction();
    }
}

void DialogWindow::afterPersonAction() {
    deliverPosted();
    if (dialog_ == nullptr) {
        return;
    }
    showVolatileState();
    endIfEnded();
}

void DialogWindow::deliverPosted() {
    DeliverPostedWhenIdle(dialog_, personDepth_);
}

void DialogWindow::messagePosted() {
    CallAfter([this] {
        if (personDepth_ == 0) {
            afterPersonAction();
        }
    });
}

void DialogWindow::endIfEnded() {
    if (dialog_ != nullptr && dialog_->isEnded() && IsModal()) {
        EndModal(dialog_->result());
    }
}

void DialogWindow::OnClick(int id) {
    person([&] { dialog_->personClick(id); });
}

void DialogWindow::OnListSelect(int id, int selection) {
    person([&] { dialog_->personSelect(id, selection); });
}

// A press on a row or below the rows, or the second press of a double click, which is the
// double click's alone, as on the native list.
void DialogWindow::OnListPress(int id, int row, const wxMouseEvent& event) {
    if (HandlingTripleClick()) {
        return;
    }
    if (isSecondPress(event)) {
        OnListDoubleClick(id);
        return;
    }
    const FirstPress press = firstPress_;
    person([&] { dialog_->personSelect(id, row); });
    firstPress_ = press;  // this press may start one
}

// As the native list counts them: a press close in time and place to a first press makes a
// double click with it, and the press after a double click is a first press again. GDK
// would count that one as a triple click's third and the next press as a plain one, so two
// double clicks in a row would make one.
bool DialogWindow::isSecondPress(const wxMouseEvent& event) {
    const DoubleClickLimits limits = DoubleClickSettings();
    const wxPoint where = event.GetPosition();
    const long time = event.GetTimestamp();
    const bool second = firstPress_.open && time - firstPress_.time <= limits.milliseconds &&
                        std::abs(where.x - firstPress_.where.x) <= limits.distance &&
                        std::abs(where.y - firstPress_.where.y) <= limits.distance;
    firstPress_ = FirstPress{time, where, !second};
    return second;
}

void DialogWindow::OnListDoubleClick(int id) {
    person([&] { dialog_->personDoubleClick(id); });
}

// The keys go where the native list takes them and report the row they reach, also when it is
// the row selected already: Home and End to the ends, the page keys a page less one row.
void DialogWindow::OnListKey(int id, wxListBox& list, wxKeyEvent& event) {
    const auto* box = dialog_ != nullptr ? dialog_->item<ListBox>(id) : nullptr;
    // A list of one selection moves it with Shift or Ctrl held as without: GTK would move its
    // own cursor, which the layer's selection does not follow, and select from there.
    const bool otherModifiers = (event.GetModifiers() & ~(wxMOD_SHIFT | wxMOD_CONTROL)) != 0;
    if (box == nullptr || otherModifiers || dialog_->focus() != id) {
        event.Skip();
        return;
    }
    const int count = box->getCount();
    const int current = std::max(box->getCurSel(), 0);
    const int page = std::max(list.GetCountPerPage(), 1);
    std::optional<Key> arrow;
    std::optional<int> row;
    switch (event.GetKeyCode()) {
        case WXK_UP:
        case WXK_NUMPAD_UP:
            arrow = Key::Up;
            break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            arrow = Key::Down;
            break;
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            row = 0;
            break;
        case WXK_END:
        case WXK_NUMPAD_END:
            row = count - 1;
            break;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP:
            row = std::max(current - page + 1, 0);
            break;
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN:
            row = std::min(current + page - 1, count - 1);
            break;
        case WXK_SPACE:
        case WXK_NUMPAD_SPACE:
            return;  // selects nothing in a list of one selection
        default:
            event.Skip();
            return;
    }
    if (arrow) {
        person([&] { dialog_->personKey(*arrow); });
    } else if (count > 0) {
        person([&] { dialog_->personSelect(id, *row); });
    }
}

void DialogWindow::OnUpDownPress(int id, bool up) {
    person([&] { dialog_->personUpDown(id, up); });
}

// A drop reaches the dialog after the drag has finished, as a posted drop message would:
// its handler may open message boxes, which must not run inside GTK's drop callback.
void DialogWindow::OnFilesDropped(int id, std::vector<std::string> paths) {
    CallAfter(
        [this, id, paths = std::move(paths)] { person([&] { dialog_->personDrop(id, paths); }); });
}

void DialogWindow::OnCharHook(wxKeyEvent& event) {
    if (dialog_ == nullptr) {
        event.Skip();
        return;
    }
    // Enter, Escape, Tab and the help key belong to the layer: wx would press a default
    // button, simulate a cancel button or move the focus in its own order.
    std::optional<Key> key;
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            key = Key::Enter;
            break;
        case WXK_ESCAPE:
            key = Key::Escape;
            break;
        case WXK_F1:
        case WXK_HELP:
            key = Key::Help;
            break;
        case WXK_TAB:
            if (!event.ControlDown() && !event.AltDown()) {
                key = event.ShiftDown() ? Key::ShiftTab : Key::Tab;
            }
            break;
        default:
            break;
    }
    if (!key) {
        event.Skip();
        return;
    }
    person([&] { dialog_->personKey(*key); });
}

void DialogWindow::OnClose(wxCloseEvent& event) {
    // The close box, Alt+F4 or the window manager's delete: the layer decides what follows.
    if (event.CanVeto()) {
        event.Veto();
    }
    person([&] { dialog_->personCloseBox(); });
}

void DialogWindow::OnWidgetFocus(std::size_t index) {
    if (dialog_ == nullptr || applyingFocus_) {
        return;
    }
    const int id = widgets_[index].control->id();
    if (id == dialog_->focus()) {
        return;
    }
    // Only a click or a key moves the layer's focus; GTK's own moves (activation, a widget
    // that went away) are put back.
    if (personDepth_ == 0 && HandlingPersonInput()) {
        person([&] { dialog_->personFocus(id); });
    }
    if (dialog_ != nullptr && dialog_->focus() != id) {
        queueFocusResync();
    }
}

void DialogWindow::OnEditChar(const EditPart& part, wxKeyEvent& event) {
    const int key = event.GetUnicodeKey();
    if (key == WXK_NONE || key < 32 || key == 127 || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    wxTextCtrl* text = part.widget;
    long from = 0;
    long to = 0;
    text->GetSelection(&from, &to);
    const wxString value = text->GetValue();
    const wxString kept =
        value.Left(static_cast<std::size_t>(from)) + value.Mid(static_cast<std::size_t>(to));
    const std::string typed = TextBytes(wxString(wxUniChar(static_cast<unsigned>(key))));
    if (part.control->acceptedInsertion(TextBytes(kept), typed).empty()) {
        return;  // refused: the text and its selection stay as they were
    }
    event.Skip();
}

// Every change of a person's reaches here, typed, pasted or dropped. Whatever it inserted
// passes the same filter as a typed key; what the filter refuses is taken out again.
void DialogWindow::OnEditText(EditPart& part) {
    if (dialog_ == nullptr) {
        return;
    }
    const Edit& edit = *part.control;
    wxTextCtrl* text = part.widget;
    const wxString old = part.shownText;
    if (text->GetValue() == old) {
        return;
    }
    const FilteredEdit<wxString> filtered = FilterEditChange(
        edit, old, text->GetValue(), [](const wxString& shown) { return TextBytes(shown); },
        [](const std::string& bytes) { return DisplayText(bytes); });
    const wxString& value = filtered.value;
    if (filtered.corrected) {
        text->ChangeValue(value);
        text->SetInsertionPoint(static_cast<long>(filtered.caret));
    }
    part.shownText = value;
    if (value != old) {
        const int id = edit.id();
        const std::string bytes = TextBytes(value);
        person([&] { dialog_->personSetText(id, bytes); });
    }
}

}  // namespace platform::wx
