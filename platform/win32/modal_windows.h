// The common file dialogs and the message box, from the layer's requests.
#pragma once

#include "platform/host.h"

// windows.h after the layer's headers: its macros (SendMessage, WM_PAINT, ...) would
// rename the layer's own names (see layer_view.h).
#include <windows.h>

namespace platform::win32 {

ChooserOutcome RunFileDialog(HWND owner, const ChooserRequest& request);
void RunMessageBox(HWND owner, const MessageBoxRequest& request);

}  // namespace platform::win32
