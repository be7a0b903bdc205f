// The files of a drop through SHELL32, looked up when the first drop arrives.
#include "dropped_files.h"

#include "system_function.h"
#include "text_utf16.h"

namespace platform::win32 {

std::vector<std::string> DroppedPaths(HDROP drop) {
    static const auto dragQueryFile =
        SystemFunction<decltype(DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
    static const auto dragFinish =
        SystemFunction<decltype(DragFinish)>(L"shell32.dll", "DragFinish");
    std::vector<std::string> paths;
    if (dragQueryFile == nullptr || dragFinish == nullptr) {
        GlobalFree(drop);  // what DragFinish does: the drop's files are a block of global memory
        return paths;
    }
    const UINT count = dragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = dragQueryFile(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        dragQueryFile(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(Utf8(path));
    }
    dragFinish(drop);
    return paths;
}

}  // namespace platform::win32
