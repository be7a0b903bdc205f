// A small vertical pair of arrows drawn by us: wxSpinButton on GTK cannot be made this small.
#pragma once

#include <functional>
#include <string>

#include <wx/control.h>

namespace platform::wx {

class UpDownWidget : public wxControl {
  public:
    // onPress(true) for the upper arrow, onPress(false) for the lower one.
    // `scale`: GTK pixels per pixel of a 96-DPI screen, for the arrows' size. `name`: what
    // screen readers call the spin button.
    UpDownWidget(wxWindow* parent, const wxPoint& position, const wxSize& size, double scale,
                 const std::string& name, std::function<void(bool up)> onPress);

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

    std::function<void(bool up)> onPress_;
    int arrowWidth_;        // at most, in pixels
    int pressedHalf_ = -1;  // 0 upper, 1 lower, -1 none: drawn sunken while the mouse is down
};

}  // namespace platform::wx
