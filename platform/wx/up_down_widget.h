// A small vertical pair of arrows drawn by us: wxSpinButton on GTK cannot be made this small.
// A held arrow repeats as the native up-down control's does.
#pragma once

#include <functional>
#include <string>

#include <wx/control.h>
#include <wx/timer.h>

namespace platform::wx {

class UpDownWidget : public wxControl {
  public:
    // onPress(true) for the upper arrow, onPress(false) for the lower one.
    // `scale`: GTK pixels per pixel of a 96-DPI screen, for the arrows' size. `name`: what
    // screen readers call the spin button.
    UpDownWidget(wxWindow* parent, const wxPoint& position, const wxSize& size, double scale,
                 const std::string& name, std::function<void(bool up)> onPress);
    ~UpDownWidget() override;

    // Takes the focus when the program gives it, never from the Tab key.
    bool AcceptsFocusFromKeyboard() const override { return false; }
    bool AcceptsFocus() const override { return true; }
    wxSize DoGetBestSize() const override { return GetSize(); }

  private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRepeat(wxTimerEvent& event);
    void endPress();
    int halfAt(const wxPoint& point) const;  // 0 upper, 1 lower, -1 outside
    bool pointerOnPressedHalf() const;

    std::function<void(bool up)> onPress_;
    int arrowWidth_;          // at most, in pixels
    int pressedHalf_ = -1;    // 0 upper, 1 lower, -1 none: the half the held button pressed
    bool pointerOn_ = false;  // the pointer is on that half: it is drawn sunken and repeats
    // The first repeat comes after a pause, the next ones quickly; owned by the widget, so it
    // ends with it.
    wxTimer repeat_{this};
    bool repeating_ = false;
};

}  // namespace platform::wx
