// One dialog of the layer shown as a real wx dialog: a widget per control of the template,
// kept up to date with the layer's state, and a person's actions on the widgets handed to the
// layer. The layer's controls hold the truth; every widget only shows it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <wx/dialog.h>

#include "platform/dialog.h"

class wxButton;
class wxCheckBox;
class wxControl;
class wxListBox;
class wxRadioButton;
class wxTextCtrl;

namespace platform::wx {

class DialogWindow : public wxDialog {
  public:
    explicit DialogWindow(Dialog& dialog);

    // The layer's dialog is going away: from now on no event reaches it.
    void detach();

    // The layer's state changed.
    void mirrorControl(const Control& control, ControlChange change);
    void mirrorTitle();
    void mirrorIcon();
    void mirrorFocus();
    void messagePosted();

    void showFirstTime();
    void runModal();

    // In the layer's pixels: the window's own divided by the scale.
    Rect outerRect() const;
    Rect innerRect() const;
    void moveOuter(const Rect& outer);

  private:
    // Each kind of widget with what it needs to show its control, both typed: made with the
    // widget, so that nothing later has to find out again what either one is.
    struct ButtonPart {
        const Button* control;
        wxButton* widget;
    };
    struct CheckPart {
        const CheckBox* control;
        wxCheckBox* widget;
    };
    struct RadioPart {
        const RadioButton* control;
        wxRadioButton* widget;
        wxRadioButton* noneChecked;  // the hidden member of the group, the same for each
    };
    struct EditPart {
        const Edit* control;
        wxTextCtrl* widget;
        wxString shownText;  // what the widget shows
    };
    struct ListPart {
        const ListBox* control;
        wxListBox* widget;
    };
    struct LabelPart {  // static texts and frames
        wxControl* widget;
    };
    struct ArrowsPart {};  // up-down arrows: they show no state
    using Part =
        std::variant<ArrowsPart, ButtonPart, CheckPart, RadioPart, EditPart, ListPart, LabelPart>;

    struct Widget {
        Control* control = nullptr;
        wxWindow* window = nullptr;
        Part part;
    };

    // Making the widgets (dialog_window.cpp).
    void createWidget(Control& control, std::size_t index, std::size_t groupStart);
    void bindEvents(std::size_t index);
    Widget* find(const Control& control);
    Widget* findById(int id);

    // Showing the layer's state (dialog_window_state.cpp).
    void showAll(Widget& widget);
    void showText(Widget& widget);
    void showCheck(const CheckPart& part);
    void showRadioGroup(const RadioPart& changed, bool changedFirst);
    void showListContent(const ListPart& part, ControlChange change);
    void showSelection(const ListPart& part, bool scroll);
    static void scrollIntoView(wxListBox& list, int row);
    void showImage(const ButtonPart& part);
    void applyFocus();
    void queueFocusResync();
    void showVolatileState();

    // A person's actions, handed to the layer one at a time; afterwards the widgets are
    // brought back to the layer's state and what the handlers posted runs
    // (dialog_window_input.cpp).
    template <class Action>
    void person(Action&& action);
    void afterPersonAction();
    void deliverPosted();
    void endIfEnded();

    void OnClick(int id);
    void OnListSelect(int id, int selection);
    void OnListPress(int id, int row, const wxMouseEvent& event);
    bool isSecondPress(const wxMouseEvent& event);
    void OnListDoubleClick(int id);
    void OnListKey(int id, wxListBox& list, wxKeyEvent& event);
    void OnUpDownPress(int id, bool up);
    void OnFilesDropped(int id, std::vector<std::string> paths);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnWidgetFocus(std::size_t index);
    void OnEditChar(const EditPart& part, wxKeyEvent& event);
    void OnEditText(EditPart& part);

    Dialog* dialog_;
    // GTK pixels per pixel of a 96-DPI screen, for the template's boxes, the pictures and the
    // rectangles the layer is given: the layer works in 96-DPI pixels on every screen.
    double scale_;
    // In the order of the dialog's controls; sized once, as the handlers bound to the widgets
    // keep pointers into it.
    std::vector<Widget> widgets_;
    std::unordered_map<const Control*, std::size_t> byControl_;
    // The list's last press that may open a double click.
    struct FirstPress {
        long time = 0;
        wxPoint where;
        bool open = false;
    };
    FirstPress firstPress_;
    bool shown_ = false;
    int personDepth_ = 0;
    bool applyingFocus_ = false;
    bool focusResyncQueued_ = false;
};

}  // namespace platform::wx
