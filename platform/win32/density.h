// The density of a window's monitor, in dots per inch; the program is aware of each monitor's.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The density of the monitor the window is on; the system's for no window, or before the
// window has a monitor, or on a system that tells only its own.
UINT DensityOf(HWND window);

}  // namespace platform::win32
