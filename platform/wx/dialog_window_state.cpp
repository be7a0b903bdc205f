// The layer's state shown in the widgets: captions, check marks, list rows and selections,
// button pictures, the title, the icon and the focus.
#include "dialog_window.h"

#include <variant>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "gtk_tweaks.h"
#include "icon_images.h"
#include "text_bytes.h"

namespace platform::wx {

void DialogWindow::showAll(Widget& widget) {
    showText(widget);
    widget.window->Enable(widget.control->isEnabled());
    if (const auto* check = std::get_if<CheckPart>(&widget.part)) {
        showCheck(*check);
    } else if (const auto* radio = std::get_if<RadioPart>(&widget.part)) {
        showRadioGroup(*radio, true);
    } else if (const auto* button = std::get_if<ButtonPart>(&widget.part)) {
        showImage(*button);
    } else if (const auto* list = std::get_if<ListPart>(&widget.part)) {
        showListContent(*list, ControlChange{ControlChange::ListReset});
    }
}

void DialogWindow::mirrorControl(const Control& control, ControlChange change) {
    Widget* widget = find(control);
    if (widget == nullptr) {
        return;
    }
    const auto* check = std::get_if<CheckPart>(&widget->part);
    const auto* radio = std::get_if<RadioPart>(&widget->part);
    const auto* button = std::get_if<ButtonPart>(&widget->part);
    const auto* list = std::get_if<ListPart>(&widget->part);
    switch (change.kind) {
        case ControlChange::Text:
            showText(*widget);
            break;
        case ControlChange::Enabled:
            widget->window->Enable(control.isEnabled());
            break;
        case ControlChange::Check:
            if (radio != nullptr) {
                showRadioGroup(*radio, true);
            } else if (check != nullptr) {
                showCheck(*check);
            }
            break;
        case ControlChange::Image:
            if (button != nullptr) {
                showImage(*button);
            }
            break;
        case ControlChange::ListInserted:
        case ControlChange::ListDeleted:
        case ControlChange::ListReset:
            if (list != nullptr) {
                showListContent(*list, change);
            }
            break;
        case ControlChange::Selection:
            if (list != nullptr) {
                showSelection(*list, true);
            }
            break;
        case ControlChange::Position:
            break;  // the up-down control shows no position
    }
}

void DialogWindow::mirrorTitle() {
    if (dialog_ != nullptr) {
        SetTitle(DisplayText(dialog_->GetWindowText()));
    }
}

void DialogWindow::mirrorIcon() {
    if (dialog_ == nullptr || dialog_->bigIcon() == 0) {
        return;
    }
    const wxIcon icon = WindowIcon(dialog_->bigIcon());
    if (icon.IsOk()) {
        SetIcon(icon);
    }
}

void DialogWindow::mirrorFocus() {
    applyFocus();
}

void DialogWindow::showText(Widget& widget) {
    const Control& control = *widget.control;
    const wxString text = DisplayText(control.GetWindowText());
    if (auto* edit = std::get_if<EditPart>(&widget.part)) {
        if (edit->widget->GetValue() != text) {
            edit->widget->ChangeValue(text);  // silent, as a program's change must be
        }
        edit->shownText = text;
    } else if (const auto* button = std::get_if<ButtonPart>(&widget.part)) {
        if (!control.hasStyle(BS_ICON)) {
            button->widget->SetLabel(text);
        }
    } else if (const auto* check = std::get_if<CheckPart>(&widget.part)) {
        check->widget->SetLabel(text);
    } else if (const auto* radio = std::get_if<RadioPart>(&widget.part)) {
        radio->widget->SetLabel(text);
    } else if (const auto* label = std::get_if<LabelPart>(&widget.part)) {
        // Shown as given: a file name with "&" in it is not a mnemonic.
        label->widget->SetLabelText(text);
    }
    // Lists and up-down arrows show no caption.
}

void DialogWindow::showCheck(const CheckPart& part) {
    const bool checked = part.control->getCheck() != 0;
    if (part.widget->GetValue() != checked) {
        part.widget->SetValue(checked);
    }
}

// GTK shows at most one checked radio a group. The changed radio wins when the layer has it
// checked, then one the widgets already show checked, then the first the layer has checked;
// with none checked, the hidden member is.
void DialogWindow::showRadioGroup(const RadioPart& changed, bool changedFirst) {
    auto checkedInLayer = [](const RadioPart& radio) { return radio.control->getCheck() != 0; };
    std::vector<const RadioPart*> members;
    for (const Widget& widget : widgets_) {
        const auto* radio = std::get_if<RadioPart>(&widget.part);
        if (radio != nullptr && radio->noneChecked == changed.noneChecked) {
            members.push_back(radio);
        }
    }
    wxRadioButton* target = nullptr;
    if (changedFirst && checkedInLayer(changed)) {
        target = changed.widget;
    }
    for (const RadioPart* member : members) {
        if (target == nullptr && member->widget->GetValue() && checkedInLayer(*member)) {
            target = member->widget;
        }
    }
    for (const RadioPart* member : members) {
        if (target == nullptr && checkedInLayer(*member)) {
            target = member->widget;
        }
    }
    if (target == nullptr) {
        target = changed.noneChecked;
    }
    if (target != nullptr && !target->GetValue()) {
        target->SetValue(true);
    }
}

void DialogWindow::showListContent(const ListPart& part, ControlChange change) {
    const ListBox& box = *part.control;
    wxListBox* list = part.widget;
    const int count = box.getCount();
    bool applied = false;
    if (change.kind == ControlChange::ListInserted && change.index >= 0 && change.index < count &&
        static_cast<int>(list->GetCount()) == count - 1) {
        list->Insert(DisplayText(box.getText(change.index)), static_cast<unsigned>(change.index));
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
            items.push_back(DisplayText(box.getText(i)));
        }
        list->Set(items);
    }
    // GTK drops the selection when an earlier item goes; the layer keeps it on its item.
    showSelection(part, false);
}

void DialogWindow::showSelection(const ListPart& part, bool scroll) {
    wxListBox* list = part.widget;
    const int selection = part.control->getCurSel();
    if (selection >= static_cast<int>(list->GetCount())) {
        return;  // the layer reports the item's new place next
    }
    if (list->GetSelection() != selection) {
        list->SetSelection(selection < 0 ? wxNOT_FOUND : selection);
    }
    if (scroll && selection >= 0) {
        scrollIntoView(*list, selection);
    }
}

// As little as brings the row into view, as the native list scrolls: wx's EnsureVisible
// centres the row, also one in view already, which moves a clicked row from under the
// pointer.
void DialogWindow::scrollIntoView(wxListBox& list, int row) {
    const int top = list.GetTopItem();
    const int page = list.GetCountPerPage();
    if (top == wxNOT_FOUND || page <= 0) {
        list.EnsureVisible(row);
    } else if (row < top) {
        list.SetFirstItem(row);
    } else if (row >= top + page) {
        list.SetFirstItem(row - page + 1);
    }
}

void DialogWindow::showImage(const ButtonPart& part) {
    if (part.control->image() == 0) {
        return;
    }
    const int windowScale = WindowScale(*this);
    const wxBitmap picture = ButtonPicture(part.control->image(), scale_, windowScale);
    if (!picture.IsOk()) {
        return;
    }
    part.widget->SetBitmap(picture);
    if (!part.control->hasStyle(BS_ICON)) {
        part.widget->SetBitmapPosition(wxLEFT);  // measured to fit beside "Save ..."
    } else if (part.control->hasStyle(BS_LEFT) || part.control->hasStyle(BS_TOP)) {
        AlignButtonPicture(part.widget->GetHandle(), part.control->hasStyle(BS_LEFT),
                           part.control->hasStyle(BS_TOP), windowScale);
    }
}

// A person can change check marks, selections and texts in the widgets directly; after each
// action they show the layer's state again, whether or not the layer took the action.
void DialogWindow::showVolatileState() {
    for (Widget& widget : widgets_) {
        if (const auto* check = std::get_if<CheckPart>(&widget.part)) {
            showCheck(*check);
        } else if (const auto* radio = std::get_if<RadioPart>(&widget.part)) {
            showRadioGroup(*radio, false);
        } else if (const auto* list = std::get_if<ListPart>(&widget.part)) {
            showSelection(*list, false);
        } else if (std::holds_alternative<EditPart>(widget.part)) {
            showText(widget);
        }
    }
}

void DialogWindow::applyFocus() {
    if (dialog_ == nullptr) {
        return;
    }
    Widget* widget = findById(dialog_->focus());
    if (widget == nullptr || wxWindow::FindFocus() == widget->window) {
        return;
    }
    applyingFocus_ = true;
    widget->window->SetFocus();
    applyingFocus_ = false;
}

void DialogWindow::queueFocusResync() {
    if (focusResyncQueued_) {
        return;
    }
    focusResyncQueued_ = true;
    CallAfter([this] {
        focusResyncQueued_ = false;
        applyFocus();
    });
}

}  // namespace platform::wx
