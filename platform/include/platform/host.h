// What a dialog asks of the window system that shows it: the few outward services. Every host
// implements this: the real windows of platform/wx and platform/win32 (through WindowHost,
// platform/window_host.h) and the scripted host of the tests (platform/scripted).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/messages.h"

namespace platform {

class Dialog;

struct ChooserFilter {
    std::string display;                // shown in the filter box, e.g. "*.NGP;*.WS"
    std::vector<std::string> patterns;  // e.g. {"*.NGP", "*.WS"}; match regardless of case
};

struct ChooserRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string title;  // empty: the host's own
    std::vector<ChooserFilter> filters;
    std::size_t filterIndex = 0;   // 0-based, the pair shown first
    std::string initialDirectory;  // absolute; empty: the host's choice
    std::string initialName;       // the name field's first text
    bool multiple = false;
    bool mustExist = false;
};

struct ChooserOutcome {
    bool confirmed = false;
    std::vector<std::string> paths;  // absolute, in the chooser's order
    std::size_t filterIndex = 0;     // 0-based, the pair shown when confirmed
};

struct MessageBoxRequest {
    std::string text;     // "\n" is a line break
    std::string caption;  // already resolved: the application's name when none was given
    unsigned type = 0;    // MB_OK, MB_ICONERROR, MB_ICONWARNING
};

class Host {
  public:
    virtual ~Host() = default;

    virtual std::string applicationName() const = 0;

    // The window's life: made at the template's full size (hidden), shown after
    // OnInitDialog, run until the dialog has ended, then taken down.
    virtual void createWindow(Dialog& dialog) = 0;
    virtual void showWindow(Dialog& dialog) = 0;
    virtual void runModalLoop(Dialog& dialog) = 0;
    virtual void destroyWindow(Dialog& dialog) = 0;

    // The layer's state changed; bring the widgets up to date.
    virtual void controlChanged(Dialog& dialog, const Control& control, ControlChange change) = 0;
    virtual void titleChanged(Dialog& dialog) = 0;
    virtual void iconChanged(Dialog& dialog) = 0;
    virtual void focusChanged(Dialog& dialog) = 0;
    // A message was posted; call dialog.deliverPostedMessages() once the handler returned.
    virtual void messagePosted(Dialog& dialog) = 0;

    // In pixels of a 96-DPI screen, whatever the screen: a host on a denser one converts with
    // its scale, so that the dialog's own pixel steps (the 248-px layout step) scale too.
    virtual Rect windowRect(const Dialog& dialog) const = 0;  // outer, frame included
    virtual Rect clientRect(const Dialog& dialog) const = 0;
    virtual void moveWindow(Dialog& dialog, const Rect& outer, bool repaint) = 0;
    virtual bool isIconic(const Dialog& dialog) const = 0;
    virtual void eraseIconBackground(Dialog& dialog) = 0;
    virtual void drawIcon(Dialog& dialog, int x, int y, IconHandle icon) = 0;

    // Modal: return when the person has closed them.
    virtual ChooserOutcome runChooser(Dialog& owner, const ChooserRequest& request) = 0;
    virtual void showMessageBox(Dialog& owner, const MessageBoxRequest& request) = 0;
};

}  // namespace platform
