// The drawn up-down control.
#include "up_down_widget.h"

#include <algorithm>
#include <utility>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "gtk_tweaks.h"

namespace platform::wx {
namespace {

// Measured on the native control (Wine's): a held arrow presses again after half a second,
// then every 50 ms while the pointer stays on it.
constexpr int kFirstRepeatMs = 500;
constexpr int kRepeatMs = 50;

}  // namespace

// `| 1` makes the arrow's width odd, so that its tip is one pixel in the middle: at scale 1.5, 7 *
// 1.5 is cut to 10 and becomes 11.
UpDownWidget::UpDownWidget(wxWindow* parent, const wxPoint& position, const wxSize& size,
                           double scale, const std::string& name,
                           std::function<void(bool up)> onPress)
    : wxControl(parent, wxID_ANY, position, size, wxBORDER_NONE | wxWANTS_CHARS),
      onPress_(std::move(onPress)),
      arrowWidth_(static_cast<int>(7 * scale) | 1) {
    // wxAutoBufferedPaintDC needs this style; OnPaint then has to fill the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Drawn by us, the arrows are a bare container to GTK's accessibility tree; screen
    // readers are told what they are, as of GTK's own spin button.
    DescribeAsSpinButton(GetHandle(), name.c_str(),
                         "Up moves the selected item up, down moves it down");
    SetMinSize(size);
    Bind(wxEVT_PAINT, &UpDownWidget::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &UpDownWidget::OnLeftDown, this);
    // wx reports the second press of a quick pair as a double click, not as another button-down.
    // Without this line fast clicking would lose presses.
    Bind(wxEVT_LEFT_DCLICK, &UpDownWidget::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &UpDownWidget::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &UpDownWidget::OnKeyDown, this);
    // wx requires a window that captures the mouse to handle this event, as the system can take
    // the capture away at any time.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &UpDownWidget::OnCaptureLost, this);
    Bind(wxEVT_MOTION, &UpDownWidget::OnMotion, this);
    Bind(wxEVT_TIMER, &UpDownWidget::OnRepeat, this, repeat_.GetId());
    // OnPaint draws the focus rectangle only while the widget has the focus, so gaining or losing
    // it needs a repaint.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        endPress();  // the focus went elsewhere: a held arrow no longer counts
        Refresh();
        event.Skip();
    });
}

// wx does not allow a window to be destroyed while it still holds the mouse capture, which happens
// if the widget goes away during a press.
UpDownWidget::~UpDownWidget() {
    repeat_.Stop();
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void UpDownWidget::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();

    // With an odd height the lower half gets the extra pixel: 17 splits into 8 and 9. halfAt
    // divides at the same place, so a click always hits the arrow drawn there.
    const int upperHeight = size.y / 2;
    const wxRect halves[2] = {wxRect(0, 0, size.x, upperHeight),
                              wxRect(0, upperHeight, size.x, size.y - upperHeight)};
    const wxColour arrowColour = IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                             : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    for (int half = 0; half < 2; ++half) {
        const wxRect& r = halves[half];
        const bool pressed = half == pressedHalf_ && pointerOn_;
        // A raised (or, while pressed, sunken) one-pixel bevel.
        dc.SetPen(wxPen(pressed ? dark : light));
        // DrawLine leaves out its end point. Each line therefore starts on the corner where the
        // one before it stopped, and the last runs to one pixel left of the edge to include the
        // bottom-left corner.
        dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetLeft(), r.GetTop());
        dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
        dc.SetPen(wxPen(pressed ? light : dark));
        dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
        dc.DrawLine(r.GetRight(), r.GetBottom(), r.GetLeft() - 1, r.GetBottom());

        // A filled triangle, centred, up to 7 px wide on a 96-DPI screen.
        const int width = std::min(arrowWidth_, (r.width - 4) | 1);
        // One row for each step of the slope: width 7 gives height 4, and the base then reaches 3
        // pixels to either side of `cx`, 7 in all. In a low half the height is cut, and the base
        // shrinks with it because the points are computed from the height. At least one row
        // remains.
        const int height = std::max(1, std::min((width + 1) / 2, r.height - 4));
        // A pressed arrow moves one pixel right and down, together with the swapped bevel colours.
        const int cx = r.x + (r.width - 1) / 2 + (pressed ? 1 : 0);
        const int top = r.y + (r.height - height) / 2 + (pressed ? 1 : 0);
        const wxPoint upArrow[3] = {wxPoint(cx, top), wxPoint(cx - height + 1, top + height - 1),
                                    wxPoint(cx + height - 1, top + height - 1)};
        const wxPoint downArrow[3] = {wxPoint(cx - height + 1, top), wxPoint(cx + height - 1, top),
                                      wxPoint(cx, top + height - 1)};
        dc.SetPen(wxPen(arrowColour));
        dc.SetBrush(wxBrush(arrowColour));
        dc.DrawPolygon(3, half == 0 ? upArrow : downArrow);
    }
    if (HasFocus()) {
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(size).Deflate(1));
    }
}

int UpDownWidget::halfAt(const wxPoint& point) const {
    const wxSize size = GetClientSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.x || point.y >= size.y) {
        return -1;
    }
    return point.y < size.y / 2 ? 0 : 1;
}

// The test for -1 comes first because halfAt also returns -1 outside the widget: with nothing
// pressed, a pointer elsewhere would otherwise count as a match.
bool UpDownWidget::pointerOnPressedHalf() const {
    return pressedHalf_ != -1 && halfAt(ScreenToClient(wxGetMousePosition())) == pressedHalf_;
}

void UpDownWidget::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    const int half = halfAt(event.GetPosition());
    if (half == -1) {
        return;
    }
    // The press is recorded, captured and marked for repaint before the callback runs. If the
    // callback opens a window, losing the focus or the capture clears this state, and the check
    // after the call sees that and starts no timer.
    pressedHalf_ = half;
    pointerOn_ = true;
    if (!HasCapture()) {
        CaptureMouse();
    }
    Refresh();
    onPress_(half == 0);
    // Only while the same press still holds: the handler may have run a window of its own.
    if (pressedHalf_ == half && HasCapture()) {
        repeating_ = false;
        // A single shot for the long first pause; OnRepeat then switches the timer to the short
        // interval.
        repeat_.StartOnce(kFirstRepeatMs);
    }
}

void UpDownWidget::OnRepeat(wxTimerEvent&) {
    auto* window = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    // Checked again at each tick, since the button's release may have gone to another window.
    // Asking for the real button state keeps a missed release from repeating forever.
    if (pressedHalf_ == -1 || !HasCapture() || !IsEnabled() || !wxGetMouseState().LeftIsDown() ||
        window == nullptr || !window->IsActive()) {
        endPress();
        return;
    }
    if (!repeating_) {
        repeating_ = true;
        // Restarts the same timer as a continuous one. An arrow held from 0 ms thus presses at 0,
        // about 500, 550, 600 ms and so on.
        repeat_.Start(kRepeatMs);
    }
    // Off the arrow the press waits, and goes on when the pointer comes back.
    if (pointerOnPressedHalf()) {
        onPress_(pressedHalf_ == 0);
    }
}

// Keeps only the drawing up to date, repainting when the pointer crosses the edge of the pressed
// half; the repeat asks for the pointer's position itself. The capture brings motion here from
// outside the widget too.
void UpDownWidget::OnMotion(wxMouseEvent& event) {
    if (pressedHalf_ != -1) {
        const bool on = halfAt(event.GetPosition()) == pressedHalf_;
        if (on != pointerOn_) {
            pointerOn_ = on;
            Refresh();
        }
    }
    event.Skip();
}

// Harmless when nothing is pressed, as when the focus leaves an idle widget: each step checks its
// state or has no effect.
void UpDownWidget::endPress() {
    repeat_.Stop();
    repeating_ = false;
    if (HasCapture()) {
        ReleaseMouse();
    }
    if (pressedHalf_ != -1) {
        pressedHalf_ = -1;
        pointerOn_ = false;
        Refresh();
    }
}

void UpDownWidget::OnLeftUp(wxMouseEvent&) {
    endPress();
}

void UpDownWidget::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is gone already; nothing to release.
    repeat_.Stop();
    repeating_ = false;
    pressedHalf_ = -1;
    pointerOn_ = false;
    Refresh();
}

void UpDownWidget::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_UP:
        case WXK_NUMPAD_UP:
            // Keys use neither the timer nor the sunken look: a held key repeats through the
            // key-down events the system keeps sending.
            onPress_(true);
            break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            onPress_(false);
            break;
        default:
            // Other keys are passed on; without Skip they would end here.
            event.Skip();
            break;
    }
}

}  // namespace platform::wx
