// GetOpenFileNameW, GetSaveFileNameW and MessageBoxW. The layer fills the shared chooser
// record, adds the default extension and moves the current folder itself, so the native
// dialog is asked for neither and keeps the current folder as it was.
#include "modal_windows.h"

#include "density.h"
#include "system_function.h"
#include "text_utf16.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::win32 {
namespace {

// Room for many names picked at once: the folder and every name, each ended by a NUL.
constexpr std::size_t kResultRoom = 1 << 16;

// Pairs of display text and patterns, each ended by a NUL, the list by one more.
std::wstring FilterList(const ChooserRequest& request) {
    std::wstring list;
    for (const ChooserFilter& filter : request.filters) {
        list += Utf16(filter.display);
        list += L'\0';
        std::string patterns;
        for (const std::string& pattern : filter.patterns) {
            patterns += patterns.empty() ? pattern : ";" + pattern;
        }
        list += Utf16(patterns);
        list += L'\0';
    }
    list += L'\0';
    return list;
}

// The folder, then each name; or one full path.
std::vector<std::string> Paths(const std::vector<wchar_t>& result) {
    std::vector<std::wstring> parts;
    std::size_t at = 0;
    while (at < result.size() && result[at] != L'\0') {
        std::wstring part(&result[at]);
        at += part.size() + 1;
        parts.push_back(std::move(part));
    }
    std::vector<std::string> paths;
    if (parts.size() == 1) {
        paths.push_back(Utf8(parts.front()));
        return paths;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::wstring path = parts.front();
        if (!path.empty() && path.back() != L'\\') {
            path += L'\\';
        }
        paths.push_back(Utf8(path + parts[i]));
    }
    return paths;
}

// How wide a title bar must be to show the whole caption: its text in the system's caption
// font, the window's small icon, and room for a window manager's buttons (iconify, maximize,
// close) and the spaces between, reckoned as six buttons of about the caption's height each:
// a window manager's title font may be larger than the system's (openbox's is), so the room
// errs wide, as the wx host's does.
int TitleBarWidth(HWND window, const std::wstring& caption) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return 0;
    }
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC context = GetDC(window);
    HGDIOBJ old = SelectObject(context, font);
    SIZE text{};
    GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &text);
    const int button = text.cy + MulDiv(8, GetDeviceCaps(context, LOGPIXELSY), 96);
    SelectObject(context, old);
    ReleaseDC(window, context);
    DeleteObject(font);
    const int width = text.cx + ::GetSystemMetrics(SM_CXSMICON) + 6 * button +
                      2 * ::GetSystemMetrics(SM_CXFIXEDFRAME);
    // The font and metrics are the system's density; the box may be on a monitor of another.
    return MulDiv(width, static_cast<int>(DensityOf(window)), static_cast<int>(DensityOf(nullptr)));
}

// Wine's message box is as wide as its text and buttons, so a short text ("Done!") leaves a
// window manager too little title bar and it cuts the caption; Windows sizes the box for its
// caption itself, and a box wide enough is left as it is. Widened once its dialog is laid out
// and before it shows, its contents moved along to stay centred; never narrowed.
void WidenForCaption(HWND box) {
    const int length = GetWindowTextLengthW(box);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(box, caption.data(), length + 1);
    caption.resize(static_cast<std::size_t>(length));
    RECT outer;
    GetWindowRect(box, &outer);
    const int width = outer.right - outer.left;
    // No wider than the monitor's work area, and kept on it.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const RECT work = monitor.rcWork;
    const int wanted = std::min<int>(TitleBarWidth(box, caption), work.right - work.left);
    if (caption.empty() || wanted <= width) {
        return;
    }
    const int shift = (wanted - width) / 2;
    const int left = std::clamp<int>(outer.left - shift, work.left, work.right - wanted);
    SetWindowPos(box, nullptr, left, outer.top, wanted, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(child, nullptr, place.left + shift, place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// On the thread of a message box only while it is shown: its WM_INITDIALOG has laid it out.
LRESULT CALLBACK CaptionWidening(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        WidenForCaption(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A chooser that could not do its work, in a box of the system's own caption.
void TellChooserFailure(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), nullptr, MB_ICONERROR | MB_OK);
}

}  // namespace

ChooserOutcome RunFileDialog(HWND owner, const ChooserRequest& request) {
    const bool open = request.mode == ChooserRequest::Mode::Open;
    const std::wstring filters = FilterList(request);
    const std::wstring title = Utf16(request.title);
    const std::wstring folder = Utf16(request.initialDirectory);
    std::vector<wchar_t> result(kResultRoom, L'\0');
    const std::wstring name = Utf16(request.initialName);
    std::copy_n(name.begin(), std::min(name.size(), result.size() - 2), result.begin());

    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = owner;
    record.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
    record.nFilterIndex = static_cast<DWORD>(request.filterIndex + 1);
    record.lpstrFile = result.data();
    record.nMaxFile = static_cast<DWORD>(result.size());
    record.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    record.lpstrTitle = title.empty() ? nullptr : title.c_str();
    record.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (open && request.multiple) {
        record.Flags |= OFN_ALLOWMULTISELECT;
    }
    if (open && request.mustExist) {
        record.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    }
    // COMDLG32 is loaded when a chooser first opens, not at every start.
    static const auto getOpenFileName =
        SystemFunction<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    static const auto getSaveFileName =
        SystemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    static const auto extendedError =
        SystemFunction<decltype(CommDlgExtendedError)>(L"comdlg32.dll", "CommDlgExtendedError");
    const auto run = open ? getOpenFileName : getSaveFileName;
    ChooserOutcome outcome;
    if (run == nullptr || extendedError == nullptr) {
        TellChooserFailure(owner,
                           L"The file chooser can't be shown: comdlg32.dll could not be "
                           L"loaded.");
        return outcome;
    }
    if (!run(&record)) {
        // Nothing chosen: cancelled, or the chooser failed, which the person is told of.
        if (const DWORD error = extendedError(); error == FNERR_BUFFERTOOSMALL) {
            TellChooserFailure(owner,
                               L"Too many files were picked at once: pick fewer, and add "
                               L"the others in turn.");
        } else if (error != 0) {
            TellChooserFailure(owner,
                               L"The file chooser failed (error " + std::to_wstring(error) + L").");
        }
        return outcome;
    }
    outcome.paths = Paths(result);
    outcome.confirmed = !outcome.paths.empty();
    outcome.filterIndex = record.nFilterIndex > 0 ? record.nFilterIndex - 1 : request.filterIndex;
    return outcome;
}

// The type's icon bits are the system's own (MB_ICONERROR, MB_ICONWARNING). The box is widened
// for its caption while it is shown (CaptionWidening).
void RunMessageBox(HWND owner, const MessageBoxRequest& request) {
    const std::wstring text = Utf16(request.text);
    const std::wstring caption = Utf16(request.caption);
    HHOOK widening =
        SetWindowsHookExW(WH_CALLWNDPROCRET, &CaptionWidening, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, text.c_str(), caption.c_str(), (request.type & 0xF0) | MB_OK);
    if (widening != nullptr) {
        UnhookWindowsHookEx(widening);
    }
}

}  // namespace platform::win32
