// One dialog of the layer shown as a native Win32 window: a top-level dialog-styled window with
// one native child per control of the template, at the layer's pixel rectangles scaled to the
// monitor's density. The layer's controls hold the truth; the native controls show it, and a
// person's actions on them are handed to the layer.
#pragma once

#include "platform/dialog.h"

// windows.h after the layer's headers: its macros (SendMessage, WM_PAINT, ...) would
// rename the layer's own names (see layer_view.h).
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::win32 {

class DialogWindow {
  public:
    explicit DialogWindow(Dialog& dialog);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    HWND handle() const { return window_; }

    // The layer's state changed (dialog_window_state.cpp).
    void mirrorControl(const Control& control, ControlChange change);
    void mirrorTitle();
    void mirrorIcon();
    void mirrorFocus();
    void messagePosted();

    // Its life and place (dialog_window.cpp).
    void showFirstTime();
    void runModal();
    Rect outerRect() const;
    Rect innerRect() const;
    void moveOuter(const Rect& outer, bool repaint);
    void eraseIconBackground();
    void drawIcon(int x, int y, int icon);

  private:
    // Marks the native controls as being changed by the program for as long as it lives.
    class Mirroring {
      public:
        explicit Mirroring(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
        ~Mirroring() { flag_ = was_; }
        Mirroring(const Mirroring&) = delete;
        Mirroring& operator=(const Mirroring&) = delete;

      private:
        bool& flag_;
        bool was_;
    };

    struct Child {
        Control* control = nullptr;
        HWND window = nullptr;
        std::wstring shownText;      // an edit's text as last shown or accepted
        HIMAGELIST image = nullptr;  // the picture of a button that shows text beside it
    };

    // A button picture made at the dialog's density.
    struct Picture {
        int id = 0;
        HICON icon = nullptr;
        int width = 0;
        int height = 0;
    };

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Making and placing (dialog_window.cpp).
    void makeChildren();
    void createChild(Child& child);
    void addToolTips();
    SIZE outerSize() const;
    HFONT makeFont() const;
    void placeChildren();
    int scale(int layerPixels) const;
    int unscale(int devicePixels) const;
    Child* findByWindow(HWND window);
    Child* findById(int id);
    Child* find(const Control& control);
    HICON sizedIcon(int id, int size);
    const Picture* buttonPicture(int id);

    // Showing the layer's state (dialog_window_state.cpp).
    static std::optional<std::wstring> shownCaption(const Control& control);  // none: no caption
    void showText(Child& child);
    void showCheck(const Child& child);
    void showList(const Child& child, ControlChange change);
    void showSelection(const Child& child);
    void showImage(Child& child);
    void showVolatileState();
    void applyFocus();

    // A person's actions (dialog_window_input.cpp).
    template <class Action>
    void person(Action&& action);
    void deliverPosted();
    bool preTranslate(const MSG& message);
    void OnCommand(HWND from, int code);
    void OnNotify(const NMHDR& header, LPARAM lParam, LRESULT& result);
    void OnEditChange(Child& child);
    void OnDropFiles(Child& child, HDROP drop);
    void OnCloseBox();

    Dialog* dialog_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    std::vector<Child> children_;               // in the template's order, once shown
    std::vector<std::pair<int, HICON>> icons_;  // (identifier * 100 + size) and its icon
    std::vector<Picture> pictures_;             // the buttons' pictures at dpi_
    HDC paintContext_ = nullptr;                // during WM_PAINT
    int personDepth_ = 0;
    bool mirroring_ = false;  // the program is changing a native control: no notification counts
};

}  // namespace platform::win32
