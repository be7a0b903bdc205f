// The layer's state shown in the widgets: captions, check marks, list rows and selections,
// button pictures, the title, the icon and the focus.
#include "platform/wx/dialog_window.h"

#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "platform/wx/icon_images.h"
#include "platform/wx/text_bytes.h"

namespace platform::wx {

void DialogWindow::ShowAll(std::size_t index) {
    Widget& widget = widgets_[index];
    const Control& control = *widget.control;
    ShowText(widget);
    widget.window->Enable(control.isEnabled());
    switch (control.kind()) {
        case ControlKind::CheckBox:
            ShowCheck(widget);
            break;
        case ControlKind::RadioButton:
            ShowRadioGroup(widget, true);
            break;
        case ControlKind::PushButton:
            ShowImage(widget);
            break;
        case ControlKind::ListBox:
            ShowListContent(widget, ControlChange{ControlChange::ListReset});
            break;
        default:
            break;
    }
}

void DialogWindow::MirrorControl(const Control& control, ControlChange change) {
    Widget* widget = Find(control);
    if (widget == nullptr) {
        return;
    }
    switch (change.kind) {
        case ControlChange::Text:
            ShowText(*widget);
            break;
        case ControlChange::Enabled:
            widget->window->Enable(control.isEnabled());
            break;
        case ControlChange::Check:
            if (control.kind() == ControlKind::RadioButton) {
                ShowRadioGroup(*widget, true);
            } else {
                ShowCheck(*widget);
            }
            break;
        case ControlChange::Image:
            ShowImage(*widget);
            break;
        case ControlChange::ListInserted:
        case ControlChange::ListDeleted:
        case ControlChange::ListReset:
            ShowListContent(*widget, change);
            break;
        case ControlChange::Selection:
            ShowSelection(*widget, true);
            break;
        case ControlChange::Position:
            break;  // the up-down control shows no position
    }
}

void DialogWindow::MirrorTitle() {
    if (dialog_ != nullptr) {
        SetTitle(DisplayText(dialog_->GetWindowText()));
    }
}

void DialogWindow::MirrorIcon() {
    if (dialog_ == nullptr || dialog_->bigIcon() == 0) {
        return;
    }
    const wxIcon icon = WindowIcon(dialog_->bigIcon());
    if (icon.IsOk()) {
        SetIcon(icon);
    }
}

void DialogWindow::MirrorFocus() {
    ApplyFocus();
}

void DialogWindow::ShowText(Widget& widget) {
    const Control& control = *widget.control;
    const wxString text = DisplayText(control.getWindowText());
    switch (control.kind()) {
        case ControlKind::Edit: {
            auto* edit = static_cast<wxTextCtrl*>(widget.window);
            if (edit->GetValue() != text) {
                edit->ChangeValue(text);  // silent, as a program's change must be
            }
            widget.shownText = text;
            break;
        }
        case ControlKind::PushButton:
            if (!control.hasStyle(BS_ICON)) {
                widget.window->SetLabel(text);
            }
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            widget.window->SetLabel(text);
            break;
        case ControlKind::Static:
        case ControlKind::GroupBox:
            // Shown as given: a file name with "&" in it is not a mnemonic.
            static_cast<wxControl*>(widget.window)->SetLabelText(text);
            break;
        case ControlKind::ListBox:
        case ControlKind::UpDown:
            break;  // no caption shown
    }
}

void DialogWindow::ShowCheck(Widget& widget) {
    const auto* box = dynamic_cast<const CheckBox*>(widget.control);
    auto* check = static_cast<wxCheckBox*>(widget.window);
    if (box != nullptr && check->GetValue() != (box->getCheck() != 0)) {
        check->SetValue(box->getCheck() != 0);
    }
}

// GTK shows at most one checked radio a group. The changed radio wins when the layer has it
// checked, then one the widgets already show checked, then the first the layer has checked;
// with none checked, the hidden member is.
void DialogWindow::ShowRadioGroup(const Widget& changed, bool changedFirst) {
    auto checkedInLayer = [](const Widget& widget) {
        const auto* radio = dynamic_cast<const RadioButton*>(widget.control);
        return radio != nullptr && radio->getCheck() != 0;
    };
    std::vector<const Widget*> members;
    for (const Widget& widget : widgets_) {
        if (widget.control != nullptr && widget.control->kind() == ControlKind::RadioButton &&
            widget.noneChecked == changed.noneChecked) {
            members.push_back(&widget);
        }
    }
    wxRadioButton* target = nullptr;
    if (changedFirst && checkedInLayer(changed)) {
        target = static_cast<wxRadioButton*>(changed.window);
    }
    for (const Widget* member : members) {
        auto* radio = static_cast<wxRadioButton*>(member->window);
        if (target == nullptr && radio->GetValue() && checkedInLayer(*member)) {
            target = radio;
        }
    }
    for (const Widget* member : members) {
        if (target == nullptr && checkedInLayer(*member)) {
            target = static_cast<wxRadioButton*>(member->window);
        }
    }
    if (target == nullptr) {
        target = changed.noneChecked;
    }
    if (target != nullptr && !target->GetValue()) {
        target->SetValue(true);
    }
}

void DialogWindow::ShowListContent(Widget& widget, ControlChange change) {
    const auto* box = dynamic_cast<const ListBox*>(widget.control);
    auto* list = static_cast<wxListBox*>(widget.window);
    if (box == nullptr) {
        return;
    }
    const int count = box->getCount();
    bool applied = false;
    if (change.kind == ControlChange::ListInserted && change.index >= 0 && change.index < count &&
        static_cast<int>(list->GetCount()) == count - 1) {
        list->Insert(DisplayText(box->getText(change.index)), static_cast<unsigned>(change.index));
        applied = true;
    } else if (change.kind == ControlChange::ListDeleted && change.index >= 0 &&
               change.index <= count && static_cast<int>(list->GetCount()) == count + 1) {
        list->Delete(static_cast<unsigned>(change.index));
        applied = true;
    }
    if (!applied) {
        wxArrayString items;
        items.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            items.push_back(DisplayText(box->getText(i)));
        }
        list->Set(items);
    }
    // GTK drops the selection when an earlier item goes; the layer keeps it on its item.
    ShowSelection(widget, false);
}

void DialogWindow::ShowSelection(Widget& widget, bool scroll) {
    const auto* box = dynamic_cast<const ListBox*>(widget.control);
    auto* list = static_cast<wxListBox*>(widget.window);
    if (box == nullptr) {
        return;
    }
    const int selection = box->getCurSel();
    if (selection >= static_cast<int>(list->GetCount())) {
        return;  // the layer reports the item's new place next
    }
    if (list->GetSelection() != selection) {
        list->SetSelection(selection < 0 ? wxNOT_FOUND : selection);
    }
    if (scroll && selection >= 0) {
        list->EnsureVisible(selection);
    }
}

void DialogWindow::ShowImage(Widget& widget) {
    const auto* button = dynamic_cast<const Button*>(widget.control);
    if (button == nullptr || button->image() == 0) {
        return;
    }
    const wxBitmap picture = ButtonPicture(button->image());
    if (!picture.IsOk()) {
        return;
    }
    auto* push = static_cast<wxButton*>(widget.window);
    push->SetBitmap(picture);
    if (!widget.control->hasStyle(BS_ICON)) {
        push->SetBitmapPosition(wxLEFT);  // measured to fit beside "Save ..."
    }
}

// A person can change check marks, selections and texts in the widgets directly; after each
// action they show the layer's state again, whether or not the layer took the action.
void DialogWindow::ShowVolatileState() {
    for (Widget& widget : widgets_) {
        switch (widget.control->kind()) {
            case ControlKind::CheckBox:
                ShowCheck(widget);
                break;
            case ControlKind::RadioButton:
                ShowRadioGroup(widget, false);
                break;
            case ControlKind::ListBox:
                ShowSelection(widget, false);
                break;
            case ControlKind::Edit:
                ShowText(widget);
                break;
            default:
                break;
        }
    }
}

void DialogWindow::ApplyFocus() {
    if (dialog_ == nullptr) {
        return;
    }
    Widget* widget = FindById(dialog_->focus());
    if (widget == nullptr || wxWindow::FindFocus() == widget->window) {
        return;
    }
    applyingFocus_ = true;
    widget->window->SetFocus();
    applyingFocus_ = false;
}

void DialogWindow::QueueFocusResync() {
    if (focusResyncQueued_) {
        return;
    }
    focusResyncQueued_ = true;
    CallAfter([this] {
        focusResyncQueued_ = false;
        ApplyFocus();
    });
}

}  // namespace platform::wx
