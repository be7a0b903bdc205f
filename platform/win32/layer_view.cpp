// The layer's names, read where no system header redefines them.
#include "layer_view.h"

#include "platform/dialog.h"

namespace platform::win32 {

// Lets code that includes windows.h ask about a control or dialog without spelling a name the
// macros would change. LookOf turns style bits into plain flags, and the other functions pass
// straight through to the dialog; none keeps any state.
ControlLook LookOf(const Control& control) {
    return ControlLook{
        .border = control.hasStyle(WS_BORDER),
        .verticalScroll = control.hasStyle(WS_VSCROLL),
        .acceptsFiles = control.hasStyle(WS_EX_ACCEPTFILES),
        .iconOnly = control.hasStyle(BS_ICON),
        .alignLeft = control.hasStyle(BS_LEFT),
        .alignTop = control.hasStyle(BS_TOP),
        .digitsOnly = control.hasStyle(ES_NUMBER),
        .autoScroll = control.hasStyle(ES_AUTOHSCROLL),
        .rightAligned = control.hasStyle(SS_RIGHT),
        .noIntegralHeight = control.hasStyle(LBS_NOINTEGRALHEIGHT),
    };
}

const std::string& WindowTitle(const Dialog& dialog) {
    return dialog.GetWindowText();
}

const std::string& ControlText(const Control& control) {
    return control.GetWindowText();
}

void SendPaint(Dialog& dialog) {
    dialog.SendMessage(Message{WM_PAINT});
}

int QueryDragIcon(Dialog& dialog) {
    // The message's result is the icon's identifier, not a handle, so it is narrowed to int.
    return static_cast<int>(dialog.SendMessage(Message{WM_QUERYDRAGICON}));
}

}  // namespace platform::win32
