// The layer's dialog in a real wx dialog: widgets made from the template, the layer's state
// shown in them, and a person's actions passed to the layer.
#include "platform/wx/dialog_window.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/gtk_tweaks.h"
#include "platform/wx/icon_images.h"
#include "platform/wx/text_bytes.h"
#include "platform/wx/up_down_widget.h"

namespace platform::wx {
namespace {

// Measured to fit every caption of the template into its box at 1.5 x 1.625 px a unit.
constexpr const char* kFontFace = "Liberation Sans";

constexpr long kWindowStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT;

// Hands the paths of the dropped files on as bytes.
class FileDrop : public wxFileDropTarget {
  public:
    explicit FileDrop(std::function<void(std::vector<std::string>)> onDrop)
        : onDrop_(std::move(onDrop)) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        paths.reserve(names.size());
        for (const wxString& name : names) {
            paths.push_back(PathBytes(name));
        }
        onDrop_(std::move(paths));
        return true;
    }

  private:
    std::function<void(std::vector<std::string>)> onDrop_;
};

wxRect PixelRect(const ControlSpec& spec) {
    const int left = DialogUnitsToPixelsX(spec.x);
    const int top = DialogUnitsToPixelsY(spec.y);
    const int right = DialogUnitsToPixelsX(spec.x + spec.width);
    const int bottom = DialogUnitsToPixelsY(spec.y + spec.height);
    return wxRect(left, top, right - left, bottom - top);
}

}  // namespace

// A person's action, handed to the layer; afterwards the widgets show the layer's state again
// and what the handlers posted runs.
template <class Action>
void DialogWindow::Person(Action&& action) {
    if (dialog_ == nullptr) {
        return;
    }
    ++personDepth_;
    action();
    --personDepth_;
    if (personDepth_ == 0) {
        AfterPersonAction();
    }
}

DialogWindow::DialogWindow(Dialog& dialog)
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize, kWindowStyle),
      dialog_(&dialog) {
    ApplyCompactStyle(*this);
    const DialogTemplate& dialogTemplate = dialog.dialogTemplate();
    SetFont(wxFont(wxFontInfo(dialogTemplate.pointSize).FaceName(kFontFace)));
    SetClientSize(DialogUnitsToPixelsX(dialogTemplate.width),
                  DialogUnitsToPixelsY(dialogTemplate.height));
    MoveSizeRequestToWindow(m_widget, m_wxwindow);

    const auto& controls = dialog.controls();
    widgets_.resize(controls.size());
    std::size_t groupStart = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (i == 0 || controls[i]->hasStyle(WS_GROUP)) {
            groupStart = i;
        }
        CreateWidget(*controls[i], i, groupStart);
    }
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        ShowAll(i);
        BindEvents(i);
    }

    Bind(wxEVT_CHAR_HOOK, &DialogWindow::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &DialogWindow::OnClose, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (personDepth_ == 0) {
            AfterPersonAction();
        }
        event.Skip();
    });
    MirrorTitle();
    MirrorIcon();
}

void DialogWindow::Detach() {
    dialog_ = nullptr;
}

void DialogWindow::CreateWidget(Control& control, std::size_t index, std::size_t groupStart) {
    Widget& widget = widgets_[index];
    widget.control = &control;
    byControl_[&control] = index;

    const wxRect place = PixelRect(control.spec());
    const wxPoint at = place.GetPosition();
    const wxSize size = place.GetSize();
    wxWindow* window = nullptr;
    switch (control.kind()) {
        case ControlKind::ListBox:
            window =
                new wxListBox(this, wxID_ANY, at, size, 0, nullptr, wxLB_SINGLE | wxLB_NEEDED_SB);
            if (control.hasStyle(WS_EX_ACCEPTFILES)) {
                const int id = control.id();
                window->SetDropTarget(new FileDrop([this, id](std::vector<std::string> paths) {
                    OnFilesDropped(id, std::move(paths));
                }));
            }
            break;
        case ControlKind::PushButton: {
            long style = 0;
            if (control.hasStyle(BS_ICON)) {
                style |= wxBU_NOTEXT;
            }
            window = new wxButton(this, wxID_ANY, wxEmptyString, at, size, style);
            break;
        }
        case ControlKind::CheckBox:
            window = new wxCheckBox(this, wxID_ANY, wxEmptyString, at, size);
            break;
        case ControlKind::RadioButton: {
            // GTK cannot uncheck every radio of a group; an extra hidden member can be
            // checked instead. It is made right after the group's first radio, so that GTK
            // puts it into the same group.
            wxRadioButton* hidden = nullptr;
            for (std::size_t i = groupStart; i < index && hidden == nullptr; ++i) {
                hidden = widgets_[i].noneChecked;
            }
            auto* radio = new wxRadioButton(this, wxID_ANY, wxEmptyString, at, size,
                                            hidden == nullptr ? wxRB_GROUP : 0);
            if (hidden == nullptr) {
                hidden = new wxRadioButton(this, wxID_ANY, wxEmptyString, at, size);
                hidden->Hide();
            }
            widget.noneChecked = hidden;
            window = radio;
            break;
        }
        case ControlKind::Edit:
            window = new wxTextCtrl(this, wxID_ANY, wxEmptyString, at, size,
                                    control.hasStyle(WS_BORDER) ? 0 : wxBORDER_NONE);
            break;
        case ControlKind::Static:
            window = new wxStaticText(this, wxID_ANY, wxEmptyString, at, size,
                                      (control.hasStyle(SS_RIGHT) ? wxALIGN_RIGHT : wxALIGN_LEFT) |
                                          wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
            break;
        case ControlKind::GroupBox:
            window = new wxStaticBox(this, wxID_ANY, wxEmptyString, at, size);
            break;
        case ControlKind::UpDown: {
            const int id = control.id();
            window =
                new UpDownWidget(this, at, size, [this, id](bool up) { OnUpDownPress(id, up); });
            break;
        }
    }
    window->SetFont(GetFont());
    window->SetSize(place);
    widget.window = window;
}

void DialogWindow::BindEvents(std::size_t index) {
    Widget& widget = widgets_[index];
    const int id = widget.control->id();
    wxWindow* window = widget.window;
    switch (widget.control->kind()) {
        case ControlKind::PushButton:
            window->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnClick(id); });
            break;
        case ControlKind::CheckBox:
            // The widget has flipped itself already; the layer flips its own mark, and the
            // widget is then set to whatever the layer holds.
            window->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { OnClick(id); });
            break;
        case ControlKind::RadioButton:
            window->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { OnClick(id); });
            break;
        case ControlKind::ListBox: {
            auto* list = static_cast<wxListBox*>(window);
            // GTK reports the selection before the previous control loses the focus; the
            // layer moves the focus (and reports the kill-focus) itself.
            list->Bind(wxEVT_LISTBOX, [this, id, list](wxCommandEvent&) {
                OnListSelect(id, list->GetSelection());
            });
            list->Bind(wxEVT_LISTBOX_DCLICK, [this, id, list](wxCommandEvent&) {
                OnListDoubleClick(id, list->GetSelection());
            });
            break;
        }
        case ControlKind::Edit:
            // A one-line edit keeps its arrow keys: GTK would move the focus with them, to the
            // control above or below, or past either end of the text.
            window->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
                switch (event.GetKeyCode()) {
                    case WXK_UP:
                    case WXK_DOWN:
                    case WXK_NUMPAD_UP:
                    case WXK_NUMPAD_DOWN:
                        return;
                    default:
                        event.Skip();
                }
            });
            KeepFocusAtEditEnds(window->GetHandle());
            window->Bind(wxEVT_CHAR,
                         [this, index](wxKeyEvent& event) { OnEditChar(index, event); });
            window->Bind(wxEVT_TEXT, [this, index](wxCommandEvent&) { OnEditText(index); });
            break;
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::UpDown:
            break;
    }
    if (id != -1) {
        window->Bind(wxEVT_SET_FOCUS, [this, index](wxFocusEvent& event) {
            event.Skip();
            OnWidgetFocus(index);
        });
    }
}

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

DialogWindow::Widget* DialogWindow::Find(const Control& control) {
    const auto found = byControl_.find(&control);
    return found == byControl_.end() ? nullptr : &widgets_[found->second];
}

DialogWindow::Widget* DialogWindow::FindById(int id) {
    if (id == 0 || id == -1) {
        return nullptr;
    }
    for (Widget& widget : widgets_) {
        if (widget.control->id() == id) {
            return &widget;
        }
    }
    return nullptr;
}

// --- The layer's state into the widgets ---------------------------------------------------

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

// --- A person's actions into the layer -----------------------------------------------------

void DialogWindow::AfterPersonAction() {
    DeliverPosted();
    if (dialog_ == nullptr) {
        return;
    }
    ShowVolatileState();
    EndIfEnded();
}

// Posted messages run from the loop once the handler that posted them has returned; a
// chooser or message box opened by that handler runs a loop of its own, which must not.
void DialogWindow::DeliverPosted() {
    if (dialog_ == nullptr || personDepth_ > 0 || dialog_->inModal()) {
        return;
    }
    while (dialog_->hasPostedMessages() && !dialog_->isEnded()) {
        ++personDepth_;
        dialog_->DeliverPostedMessages();
        --personDepth_;
    }
}

void DialogWindow::MessagePosted() {
    CallAfter([this] {
        if (personDepth_ == 0) {
            AfterPersonAction();
        }
    });
}

void DialogWindow::EndIfEnded() {
    if (dialog_ != nullptr && dialog_->isEnded() && IsModal()) {
        EndModal(dialog_->result());
    }
}

void DialogWindow::OnClick(int id) {
    Person([&] { dialog_->personClick(id); });
}

void DialogWindow::OnListSelect(int id, int selection) {
    Person([&] { dialog_->personSelect(id, selection); });
}

void DialogWindow::OnListDoubleClick(int id, int selection) {
    if (!HandlingPointerPress()) {
        return;  // a row activated from the keyboard is no double click
    }
    Person([&] { dialog_->personDoubleClick(id, selection); });
}

void DialogWindow::OnUpDownPress(int id, bool up) {
    Person([&] { dialog_->personUpDown(id, up); });
}

// A drop reaches the dialog after the drag has finished, as a posted drop message would:
// its handler may open message boxes, which must not run inside GTK's drop callback.
void DialogWindow::OnFilesDropped(int id, std::vector<std::string> paths) {
    CallAfter(
        [this, id, paths = std::move(paths)] { Person([&] { dialog_->personDrop(id, paths); }); });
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
    Person([&] { dialog_->personKey(*key); });
}

void DialogWindow::OnClose(wxCloseEvent& event) {
    // The close box, Alt+F4 or the window manager's delete: the layer decides what follows.
    if (event.CanVeto()) {
        event.Veto();
    }
    Person([&] { dialog_->personCloseBox(); });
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
        Person([&] { dialog_->personFocus(id); });
    }
    if (dialog_ != nullptr && dialog_->focus() != id) {
        QueueFocusResync();
    }
}

void DialogWindow::OnEditChar(std::size_t index, wxKeyEvent& event) {
    const Widget& widget = widgets_[index];
    const auto* edit = dynamic_cast<const Edit*>(widget.control);
    const int key = event.GetUnicodeKey();
    if (edit == nullptr || key == WXK_NONE || key < 32 || key == 127 || event.ControlDown() ||
        event.AltDown()) {
        event.Skip();
        return;
    }
    auto* text = static_cast<wxTextCtrl*>(widget.window);
    long from = 0;
    long to = 0;
    text->GetSelection(&from, &to);
    const wxString value = text->GetValue();
    const wxString kept =
        value.Left(static_cast<std::size_t>(from)) + value.Mid(static_cast<std::size_t>(to));
    const std::string typed = TextBytes(wxString(wxUniChar(static_cast<unsigned>(key))));
    if (edit->acceptedInsertion(TextBytes(kept), typed).empty()) {
        return;  // refused: the text and its selection stay as they were
    }
    event.Skip();
}

// Every change of a person's reaches here, typed, pasted or dropped. Whatever it inserted
// passes the same filter as a typed key; what the filter refuses is taken out again.
void DialogWindow::OnEditText(std::size_t index) {
    Widget& widget = widgets_[index];
    const auto* edit = dynamic_cast<const Edit*>(widget.control);
    auto* text = static_cast<wxTextCtrl*>(widget.window);
    if (dialog_ == nullptr || edit == nullptr) {
        return;
    }
    const wxString old = widget.shownText;
    wxString value = text->GetValue();
    if (value == old) {
        return;
    }
    std::size_t prefix = 0;
    while (prefix < old.length() && prefix < value.length() && old[prefix] == value[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < old.length() - prefix && suffix < value.length() - prefix &&
           old[old.length() - 1 - suffix] == value[value.length() - 1 - suffix]) {
        ++suffix;
    }
    const wxString inserted = value.Mid(prefix, value.length() - prefix - suffix);
    if (!inserted.empty()) {
        const wxString kept = old.Left(prefix) + old.Right(suffix);
        const std::string wanted = TextBytes(inserted);
        const std::string accepted = edit->acceptedInsertion(TextBytes(kept), wanted);
        if (accepted != wanted) {
            const wxString fitting = DisplayText(accepted);
            value = accepted.empty() ? old : old.Left(prefix) + fitting + old.Right(suffix);
            text->ChangeValue(value);
            text->SetInsertionPoint(static_cast<long>(prefix + fitting.length()));
        }
    }
    widget.shownText = value;
    if (value != old) {
        const int id = widget.control->id();
        const std::string bytes = TextBytes(value);
        Person([&] { dialog_->personSetText(id, bytes); });
    }
}

// --- The window's life and place -----------------------------------------------------------

void DialogWindow::ShowFirstTime() {
    shown_ = true;
    Show();
    ApplyFocus();
}

void DialogWindow::RunModal() {
    if (dialog_ == nullptr || dialog_->isEnded()) {
        return;
    }
    ShowModal();
}

Rect DialogWindow::OuterRect() const {
    const wxRect r = GetRect();
    return Rect{r.x, r.y, r.x + r.width, r.y + r.height};
}

Rect DialogWindow::InnerRect() const {
    const wxSize size = GetClientSize();
    return Rect{0, 0, size.x, size.y};
}

void DialogWindow::MoveOuter(const Rect& outer) {
    if (!shown_) {
        // Before the first show the frame's size is wx's guess, and a new outer size would be
        // kept when the window manager reports the real frame, at the cost of the client
        // area. What the window is asked for is the client area the guess leaves.
        const wxSize frame = GetSize() - GetClientSize();
        SetSize(outer.left, outer.top, -1, -1, wxSIZE_ALLOW_MINUS_ONE);
        SetClientSize(outer.width() - frame.x, outer.height() - frame.y);
        MoveSizeRequestToWindow(m_widget, m_wxwindow);
        return;
    }
    SetSize(outer.left, outer.top, outer.width(), outer.height(), wxSIZE_ALLOW_MINUS_ONE);
}

}  // namespace platform::wx
