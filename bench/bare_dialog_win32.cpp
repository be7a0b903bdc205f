// The reference for the start-up benchmark under Wine: the smallest Win32 program that opens
// one dialog-styled window with one button and runs its loop, started the same way as the real
// programs.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareDialog";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"BareDialog", L"Bare dialog",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 232, 289, nullptr,
                                  nullptr, instance, nullptr);
    CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 75, 23,
                    window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance,
                    nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}
