// The files of a drop (WM_DROPFILES), read through SHELL32, which is loaded at the first drop
// rather than at every start.
#pragma once

#include <string>
#include <vector>

// windows.h after the layer's headers: its macros (SendMessage, WM_PAINT, ...) would
// rename the layer's own names (see layer_view.h).
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace platform::win32 {

// Every file of the drop as UTF-8, by index from 0, in the order they arrived; the drop is
// finished (its memory given back) either way.
std::vector<std::string> DroppedPaths(HDROP drop);

}  // namespace platform::win32
