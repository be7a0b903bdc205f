// What the Win32 host reads of the layer under names of its own. windows.h defines the
// layer's style and message names (WS_TABSTOP, WM_PAINT, IDOK) and its method names
// (SendMessage, GetWindowText, MessageBox) as macros, so the files that include it reach
// those through here; this header and its file include no system header.
#pragma once

#include <string>

namespace platform {
class Control;
class Dialog;
}  // namespace platform

namespace platform::win32 {

// A control's template styles that decide which native control is made and how.
struct ControlLook {
    bool border = false;
    bool verticalScroll = false;
    bool acceptsFiles = false;
    bool iconOnly = false;  // a push button that shows an icon and no text
    bool alignLeft = false;
    bool alignTop = false;
    bool digitsOnly = false;
    bool autoScroll = false;  // an edit that scrolls sideways as a person types
    bool rightAligned = false;
    bool noIntegralHeight = false;
};
ControlLook LookOf(const Control& control);

const std::string& WindowTitle(const Dialog& dialog);
const std::string& ControlText(const Control& control);
// The dialog's WM_PAINT and WM_QUERYDRAGICON; the second returns the icon's identifier.
void SendPaint(Dialog& dialog);
int QueryDragIcon(Dialog& dialog);

}  // namespace platform::win32
