// The shared file-chooser record and the open and save choosers that fill it in. One record
// lives for the whole process; each chooser writes only its own fields, so the filter index
// and what the choosers write back carry from one chooser to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace platform {

class Dialog;

inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr std::uint32_t OFN_NOCHANGEDIR = 0x8;
inline constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr std::uint32_t OFN_EXPLORER = 0x80000;

struct ChooserRecord {
    std::uint32_t lStructSize = 76;
    Dialog* hwndOwner = nullptr;
    // Pairs of display text and pattern, each ended by a NUL, the list by one more NUL
    // (or by the end of the view).
    std::string_view lpstrFilter;
    std::string* lpstrFile = nullptr;  // in: the name field's first text; out: the result
    std::size_t nMaxFile = 0;          // kept for the record; results are not cut to it
    std::optional<std::string> lpstrInitialDir;
    std::optional<std::string> lpstrTitle;
    std::uint32_t Flags = 0;
    std::size_t nFileOffset = 0;     // written on confirm: where the (first) name starts
    std::size_t nFileExtension = 0;  // written on confirm: where the extension starts
    std::optional<std::string> lpstrDefExt;
    std::uint32_t nFilterIndex = 0;  // 1-based; 0 = the first pair. Written back on confirm.
    // Never written by any chooser; they stay as they are.
    std::uintptr_t hInstance = 0;
    std::string* lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    std::string* lpstrFileTitle = nullptr;
    std::uint32_t nMaxFileTitle = 0;
    std::intptr_t lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

// Confirmed: true, and *lpstrFile holds the full path (one file) or, with
// OFN_ALLOWMULTISELECT and several files, the folder, a NUL, each name and a NUL, and one
// more NUL; nFileOffset points at the (first) name. Files from several folders are named
// from their deepest common folder, so those names contain '/'. The process's current
// directory is left at the chosen file's folder (the batch's folder for several files).
// Cancelled, confirmed without a file, or without an open owner: false, and nothing changes.
bool GetOpenFileName(ChooserRecord& record);
// As above in save mode; a name without an extension gets "." + lpstrDefExt when set.
bool GetSaveFileName(ChooserRecord& record);

// The filter list split into its pairs.
std::vector<ChooserFilter> ParseFilterList(std::string_view filterList);
// A pattern matched regardless of letter case ("*.NGP" matches "x.ngp").
bool MatchesPattern(std::string_view fileName, std::string_view pattern);
// The same pattern with each letter as a bracket pair ("*.[nN][gG][pP]"), for toolkits whose
// own patterns are case-sensitive.
std::string CaseInsensitivePattern(std::string_view pattern);

}  // namespace platform
