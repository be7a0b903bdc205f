// A function of a system library that the program needs only now and then (the file dialogs,
// dropped files), loaded the first time it is called rather than at every start: each library
// imported at start is mapped and initialised before the window can show.
#pragma once

// windows.h after the layer's headers: its macros (SendMessage, WM_PAINT, ...) would
// rename the layer's own names (see layer_view.h).
#include <windows.h>

namespace platform::win32 {

// The function `name` of the system folder's `library`, typed by its declaration
// (SystemFunction<decltype(GetOpenFileNameW)>); nullptr when either is missing. The library
// stays loaded for the rest of the process.
template <class Function>
Function* SystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace platform::win32
