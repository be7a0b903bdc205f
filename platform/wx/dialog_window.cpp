// The dialog's window made from the template: a widget per control, in the template's order,
// and the widgets' events bound to the handlers that pass a person's actions on.
#include "dialog_window.h"

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gtk_tweaks.h"
#include "platform/window_host.h"
#include "res/control_names.h"
#include "text_bytes.h"
#include "up_down_widget.h"

namespace platform::wx {
namespace {

// Measured to fit every caption of the template into its box at 1.5 x 1.625 px a unit; GTK
// draws it larger by the font scale, as the boxes grow.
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

wxRect PixelRect(const ControlSpec& spec, double scale) {
    const int left = DialogUnitsToPixelsX(spec.x, scale);
    const int top = DialogUnitsToPixelsY(spec.y, scale);
    const int right = DialogUnitsToPixelsX(spec.x + spec.width, scale);
    const int bottom = DialogUnitsToPixelsY(spec.y + spec.height, scale);
    return wxRect(left, top, right - left, bottom - top);
}

// The dialog makes each control as the class of its kind; this is the one place that relies
// on it, and the reference cast throws should it ever not hold.
template <class T>
const T& Typed(const Control& control) {
    return dynamic_cast<const T&>(control);
}

}  // namespace

DialogWindow::DialogWindow(Dialog& dialog)
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize, kWindowStyle),
      dialog_(&dialog),
      scale_(FontScale()) {
    ApplyCompactStyle(*this);
    const DialogTemplate& dialogTemplate = dialog.dialogTemplate();
    SetFont(wxFont(wxFontInfo(dialogTemplate.pointSize).FaceName(kFontFace)));
    SetClientSize(DialogUnitsToPixelsX(dialogTemplate.width, scale_),
                  DialogUnitsToPixelsY(dialogTemplate.height, scale_));
    MoveSizeRequestToWindow(m_widget, m_wxwindow);

    const auto& controls = dialog.controls();
    widgets_.resize(controls.size());
    std::size_t groupStart = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (i == 0 || controls[i]->hasStyle(WS_GROUP)) {
            groupStart = i;
        }
        createWidget(*controls[i], i, groupStart);
    }
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        showAll(widgets_[i]);
        bindEvents(i);
    }

    Bind(wxEVT_CHAR_HOOK, &DialogWindow::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &DialogWindow::OnClose, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (personDepth_ == 0) {
            afterPersonAction();
        }
        event.Skip();
    });
    mirrorTitle();
    mirrorIcon();
}

void DialogWindow::createWidget(Control& control, std::size_t index, std::size_t groupStart) {
    Widget& widget = widgets_[index];
    widget.control = &control;
    byControl_[&control] = index;

    const wxRect place = PixelRect(control.spec(), scale_);
    const wxPoint at = place.GetPosition();
    const wxSize size = place.GetSize();
    switch (control.kind()) {
        case ControlKind::ListBox: {
            auto* list =
                new wxListBox(this, wxID_ANY, at, size, 0, nullptr, wxLB_SINGLE | wxLB_NEEDED_SB);
            if (control.hasStyle(WS_EX_ACCEPTFILES)) {
                const int id = control.id();
                list->SetDropTarget(new FileDrop([this, id](std::vector<std::string> paths) {
                    OnFilesDropped(id, std::move(paths));
                }));
            }
            widget.window = list;
            widget.part = ListPart{&Typed<ListBox>(control), list};
            break;
        }
        case ControlKind::PushButton: {
            long style = 0;
            if (control.hasStyle(BS_ICON)) {
                style |= wxBU_NOTEXT;
            }
            auto* push = new wxButton(this, wxID_ANY, wxEmptyString, at, size, style);
            // A picture says nothing to a screen reader, and not always enough to a person.
            if (const std::string_view name = res::ControlName(control.id()); !name.empty()) {
                const std::string text(name);
                push->SetToolTip(wxString::FromUTF8(text));
                NameForScreenReaders(push->GetHandle(), text.c_str());
            }
            widget.window = push;
            widget.part = ButtonPart{&Typed<Button>(control), push};
            break;
        }
        case ControlKind::CheckBox: {
            auto* check = new wxCheckBox(this, wxID_ANY, wxEmptyString, at, size);
            widget.window = check;
            widget.part = CheckPart{&Typed<CheckBox>(control), check};
            break;
        }
        case ControlKind::RadioButton: {
            // GTK cannot uncheck every radio of a group; an extra hidden member can be
            // checked instead. It is made right after the group's first radio, so that GTK
            // puts it into the same group.
            wxRadioButton* hidden = nullptr;
            for (std::size_t i = groupStart; i < index && hidden == nullptr; ++i) {
                if (const auto* earlier = std::get_if<RadioPart>(&widgets_[i].part)) {
                    hidden = earlier->noneChecked;
                }
            }
            auto* radio = new wxRadioButton(this, wxID_ANY, wxEmptyString, at, size,
                                            hidden == nullptr ? wxRB_GROUP : 0);
            if (hidden == nullptr) {
                hidden = new wxRadioButton(this, wxID_ANY, wxEmptyString, at, size);
                hidden->Hide();
            }
            widget.window = radio;
            widget.part = RadioPart{&Typed<RadioButton>(control), radio, hidden};
            break;
        }
        case ControlKind::Edit: {
            auto* text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, at, size,
                                        control.hasStyle(WS_BORDER) ? 0 : wxBORDER_NONE);
            widget.window = text;
            widget.part = EditPart{&Typed<Edit>(control), text, wxString()};
            break;
        }
        case ControlKind::Static: {
            auto* label =
                new wxStaticText(this, wxID_ANY, wxEmptyString, at, size,
                                 (control.hasStyle(SS_RIGHT) ? wxALIGN_RIGHT : wxALIGN_LEFT) |
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
            widget.window = label;
            widget.part = LabelPart{label};
            break;
        }
        case ControlKind::GroupBox: {
            auto* frame = new wxStaticBox(this, wxID_ANY, wxEmptyString, at, size);
            widget.window = frame;
            widget.part = LabelPart{frame};
            break;
        }
        case ControlKind::UpDown: {
            const int id = control.id();
            const std::string name(res::ControlName(id));
            widget.window = new UpDownWidget(this, at, size, scale_,
                                             name.empty() ? std::string(control.spec().text) : name,
                                             [this, id](bool up) { OnUpDownPress(id, up); });
            widget.window->SetToolTip(wxString::FromUTF8(name));
            widget.part = ArrowsPart{};
            break;
        }
    }
    widget.window->SetFont(GetFont());
    widget.window->SetSize(place);
}

void DialogWindow::bindEvents(std::size_t index) {
    Widget& widget = widgets_[index];
    const int id = widget.control->id();
    if (auto* button = std::get_if<ButtonPart>(&widget.part)) {
        button->widget->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnClick(id); });
    } else if (auto* check = std::get_if<CheckPart>(&widget.part)) {
        // The widget has flipped itself already; the layer flips its own mark, and the
        // widget is then set to whatever the layer holds.
        check->widget->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { OnClick(id); });
    } else if (auto* radio = std::get_if<RadioPart>(&widget.part)) {
        radio->widget->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { OnClick(id); });
    } else if (auto* listPart = std::get_if<ListPart>(&widget.part)) {
        wxListBox* list = listPart->widget;
        // Presses on the rows are the layer's, not GTK's: GTK would report a click only when
        // it changes the selection, none below the rows, and the selection before the
        // previous control loses the focus.
        list->Bind(wxEVT_LEFT_DOWN, [this, id, list](wxMouseEvent& event) {
            OnListPress(id, list->HitTest(event.GetPosition()), event);
        });
        // GDK's own double click follows the second press, which has been taken already.
        // The other buttons select nothing on the native list; GTK would select with them.
        for (const auto& ignored : {wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK,
                                    wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK}) {
            list->Bind(ignored, [](wxMouseEvent&) {});
        }
        // So are the keys that move the selection, which GTK stops at the ends without a word.
        list->Bind(wxEVT_KEY_DOWN,
                   [this, id, list](wxKeyEvent& event) { OnListKey(id, *list, event); });
        // Whatever else GTK takes for a selection is a person's choice too.
        list->Bind(wxEVT_LISTBOX,
                   [this, id, list](wxCommandEvent&) { OnListSelect(id, list->GetSelection()); });
    } else if (auto* edit = std::get_if<EditPart>(&widget.part)) {
        // A one-line edit keeps its arrow keys: GTK would move the focus with them, to the
        // control above or below, or past either end of the text.
        edit->widget->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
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
        KeepFocusAtEditEnds(edit->widget->GetHandle());
        edit->widget->Bind(wxEVT_CHAR,
                           [this, edit](wxKeyEvent& event) { OnEditChar(*edit, event); });
        edit->widget->Bind(wxEVT_TEXT, [this, edit](wxCommandEvent&) { OnEditText(*edit); });
    }
    if (id != -1) {
        widget.window->Bind(wxEVT_SET_FOCUS, [this, index](wxFocusEvent& event) {
            event.Skip();
            OnWidgetFocus(index);
        });
    }
}

DialogWindow::Widget* DialogWindow::find(const Control& control) {
    const auto found = byControl_.find(&control);
    return found == byControl_.end() ? nullptr : &widgets_[found->second];
}

DialogWindow::Widget* DialogWindow::findById(int id) {
    return FindPartById(widgets_, id);
}

}  // namespace platform::wx
