// The drawn up-down control.
#include "platform/wx/up_down_widget.h"

#include <algorithm>
#include <utility>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "platform/wx/gtk_tweaks.h"

namespace platform::wx {

UpDownWidget::UpDownWidget(wxWindow* parent, const wxPoint& position, const wxSize& size,
                           double scale, const std::string& name,
                           std::function<void(bool up)> onPress)
    : wxControl(parent, wxID_ANY, position, size, wxBORDER_NONE | wxWANTS_CHARS),
      onPress_(std::move(onPress)),
      arrowWidth_(static_cast<int>(7 * scale) | 1) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Drawn by us, the arrows are a bare container to GTK's accessibility tree; screen
    // readers are told what they are, as of GTK's own spin button.
    DescribeAsSpinButton(GetHandle(), name.c_str(),
                         "Up moves the selected item up, down moves it down");
    SetMinSize(size);
    Bind(wxEVT_PAINT, &UpDownWidget::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &UpDownWidget::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &UpDownWidget::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &UpDownWidget::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &UpDownWidget::OnKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &UpDownWidget::OnCaptureLost, this);
    auto repaint = [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, repaint);
    Bind(wxEVT_KILL_FOCUS, repaint);
}

void UpDownWidget::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();

    const int upperHeight = size.y / 2;
    const wxRect halves[2] = {wxRect(0, 0, size.x, upperHeight),
                              wxRect(0, upperHeight, size.x, size.y - upperHeight)};
    const wxColour arrowColour = IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                             : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    for (int half = 0; half < 2; ++half) {
        const wxRect& r = halves[half];
        const bool pressed = half == pressedHalf_;
        // A raised (or, while pressed, sunken) one-pixel bevel.
        dc.SetPen(wxPen(pressed ? dark : light));
        dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetLeft(), r.GetTop());
        dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
        dc.SetPen(wxPen(pressed ? light : dark));
        dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
        dc.DrawLine(r.GetRight(), r.GetBottom(), r.GetLeft() - 1, r.GetBottom());

        // A filled triangle, centred, up to 7 px wide on a 96-DPI screen.
        const int width = std::min(arrowWidth_, (r.width - 4) | 1);
        const int height = std::max(1, std::min((width + 1) / 2, r.height - 4));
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

void UpDownWidget::OnLeftDown(wxMouseEvent& event) {
    if (!IsEnabled()) {
        return;
    }
    const bool up = event.GetY() < GetClientSize().y / 2;
    pressedHalf_ = up ? 0 : 1;
    if (!HasCapture()) {
        CaptureMouse();
    }
    Refresh();
    onPress_(up);
}

void UpDownWidget::OnLeftUp(wxMouseEvent&) {
    if (HasCapture()) {
        ReleaseMouse();
    }
    pressedHalf_ = -1;
    Refresh();
}

void UpDownWidget::OnCaptureLost(wxMouseCaptureLostEvent&) {
    pressedHalf_ = -1;
    Refresh();
}

void UpDownWidget::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_UP:
        case WXK_NUMPAD_UP:
            onPress_(true);
            break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            onPress_(false);
            break;
        default:
            event.Skip();
            break;
    }
}

}  // namespace platform::wx
