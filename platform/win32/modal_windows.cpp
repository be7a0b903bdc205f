// GetOpenFileNameW, GetSaveFileNameW and MessageBoxW. The layer fills the shared chooser
// record, adds the default extension and moves the current folder itself, so the native
// dialog is asked for neither and keeps the current folder as it was.
#include "platform/win32/modal_windows.h"

#include "platform/win32/system_function.h"
#include "platform/win32/text_utf16.h"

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
    const auto run = open ? getOpenFileName : getSaveFileName;
    ChooserOutcome outcome;
    if (run == nullptr || !run(&record)) {
        return outcome;
    }
    outcome.paths = Paths(result);
    outcome.confirmed = !outcome.paths.empty();
    outcome.filterIndex = record.nFilterIndex > 0 ? record.nFilterIndex - 1 : request.filterIndex;
    return outcome;
}

// The type's icon bits are the system's own (MB_ICONERROR, MB_ICONWARNING).
void RunMessageBox(HWND owner, const MessageBoxRequest& request) {
    const std::wstring text = Utf16(request.text);
    const std::wstring caption = Utf16(request.caption);
    MessageBoxW(owner, text.c_str(), caption.c_str(), (request.type & 0xF0) | MB_OK);
}

}  // namespace platform::win32
