// The window's life and place: the first show, the modal run, the layer letting go of it,
// and its outer and inner rectangles in the layer's 96-DPI pixels.
#include "dialog_window.h"

#include <cmath>

#include "gtk_tweaks.h"

namespace platform::wx {

void DialogWindow::detach() {
    dialog_ = nullptr;
}

void DialogWindow::showFirstTime() {
    shown_ = true;
    Show();
    applyFocus();
}

void DialogWindow::runModal() {
    if (dialog_ == nullptr || dialog_->isEnded()) {
        return;
    }
    ShowModal();
}

namespace {

int ToLayer(int pixels, double scale) {
    return static_cast<int>(std::lround(pixels / scale));
}

int FromLayer(int pixels, double scale) {
    return static_cast<int>(std::lround(pixels * scale));
}

}  // namespace

Rect DialogWindow::outerRect() const {
    const wxRect r = GetRect();
    return Rect{ToLayer(r.x, scale_), ToLayer(r.y, scale_), ToLayer(r.x + r.width, scale_),
                ToLayer(r.y + r.height, scale_)};
}

Rect DialogWindow::innerRect() const {
    const wxSize size = GetClientSize();
    return Rect{0, 0, ToLayer(size.x, scale_), ToLayer(size.y, scale_)};
}

void DialogWindow::moveOuter(const Rect& layerOuter) {
    // Each edge moves by what the layer moved it, scaled: converting the whole rectangle
    // back would let rounding change a width the layer left alone.
    const Rect was = outerRect();
    const wxRect r = GetRect();
    const int left = r.x + FromLayer(layerOuter.left - was.left, scale_);
    const int top = r.y + FromLayer(layerOuter.top - was.top, scale_);
    const int right = r.x + r.width + FromLayer(layerOuter.right - was.right, scale_);
    const int bottom = r.y + r.height + FromLayer(layerOuter.bottom - was.bottom, scale_);
    const Rect outer{left, top, right, bottom};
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
