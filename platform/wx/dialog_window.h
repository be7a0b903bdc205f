// One dialog of the layer shown as a real wx dialog: a widget per control of the template,
// kept up to date with the layer's state, and a person's actions on the widgets handed to the
// layer. The layer's controls hold the truth; every widget only shows it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/dialog.h>

#include "platform/dialog.h"

class wxRadioButton;
class wxTextCtrl;

namespace platform::wx {

class DialogWindow : public wxDialog {
  public:
    explicit DialogWindow(Dialog& dialog);

    // The layer's dialog is going away: from now on no event reaches it.
    void Detach();

    // The layer's state changed.
    void MirrorControl(const Control& control, ControlChange change);
    void MirrorTitle();
    void MirrorIcon();
    void MirrorFocus();
    void MessagePosted();

    void ShowFirstTime();
    void RunModal();

    Rect OuterRect() const;
    Rect InnerRect() const;
    void MoveOuter(const Rect& outer);

  private:
    struct Widget {
        Control* control = nullptr;
        wxWindow* window = nullptr;
        wxRadioButton* noneChecked = nullptr;  // radios: the hidden member of the group
        wxString shownText;                    // edits: what the widget shows
    };

    void CreateWidget(Control& control, std::size_t index, std::size_t groupStart);
    void BindEvents(std::size_t index);
    void ShowAll(std::size_t index);
    Widget* Find(const Control& control);
    Widget* FindById(int id);

    void ShowText(Widget& widget);
    void ShowCheck(Widget& widget);
    void ShowRadioGroup(const Widget& changed, bool changedFirst);
    void ShowListContent(Widget& widget, ControlChange change);
    void ShowSelection(Widget& widget, bool scroll);
    void ShowImage(Widget& widget);
    void ApplyFocus();
    void QueueFocusResync();
    void ShowVolatileState();

    // A person's actions, handed to the layer one at a time; afterwards the widgets are
    // brought back to the layer's state and what the handlers posted runs.
    template <class Action>
    void Person(Action&& action);
    void AfterPersonAction();
    void DeliverPosted();
    void EndIfEnded();

    void OnClick(int id);
    void OnListSelect(int id, int selection);
    void OnListDoubleClick(int id, int selection);
    void OnUpDownPress(int id, bool up);
    void OnFilesDropped(int id, std::vector<std::string> paths);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnWidgetFocus(std::size_t index);
    void OnEditChar(std::size_t index, wxKeyEvent& event);
    void OnEditText(std::size_t index);

    Dialog* dialog_;
    std::vector<Widget> widgets_;  // in the order of the dialog's controls
    std::unordered_map<const Control*, std::size_t> byControl_;
    bool shown_ = false;
    int personDepth_ = 0;
    bool applyingFocus_ = false;
    bool focusResyncQueued_ = false;
};

}  // namespace platform::wx
