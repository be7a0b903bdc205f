// One dialog of the layer shown as elements of the page: an element per control of the
// template at the template's place, kept up to date with the layer's state, and the queue of
// a person's actions handed to the layer one at a time. The layer's controls hold the truth;
// every element only shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

namespace platform::web {

class Workspace;

class DomWindow {
  public:
    DomWindow(Dialog& dialog, Workspace& workspace);
    ~DomWindow();
    DomWindow(const DomWindow&) = delete;
    DomWindow& operator=(const DomWindow&) = delete;

    // The layer's state changed.
    void mirrorControl(const Control& control, ControlChange change);
    void mirrorTitle();
    void mirrorIcon();
    void mirrorFocus();
    void messagePosted() {}

    void showFirstTime();
    // Takes a person's actions until the dialog has ended (dom_window_input.cpp).
    void runModal();

    // In CSS pixels, which are the pixels of a 96-DPI screen: the browser scales them with
    // the screen's density and the page's zoom, as the other hosts scale theirs.
    Rect outerRect() const;
    Rect innerRect() const;
    void moveOuter(const Rect& outer);

    // The frame the page draws around the client area: a border and the title bar.
    static constexpr int kFrameLeft = 3, kFrameTop = 26, kFrameRight = 3, kFrameBottom = 3;

  private:
    int indexOf(const Control& control) const;
    void showAll(int index);
    void showSelection(int index, bool scroll);
    void showImage(int index, IconHandle icon);

    // A person's actions (dom_window_input.cpp).
    void handleNext(int kind);
    void afterAction();
    void OnListPress(int index, int row, bool second);
    void OnKey(int key, int index);
    void OnEditInput(int index);
    void OnDrop(int index);

    Dialog* dialog_;
    Workspace& workspace_;
    Rect outer_;
    int depth_ = 0;
};

}  // namespace platform::web
