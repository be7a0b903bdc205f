// The window's life and place: the first show, the modal run, the layer letting go of it,
// and its outer and inner rectangles.
#include "platform/wx/dialog_window.h"

#include "platform/wx/gtk_tweaks.h"

namespace platform::wx {

void DialogWindow::Detach() {
    dialog_ = nullptr;
}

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
