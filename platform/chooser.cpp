// The open and save choosers on the shared record: what they ask the host, and what they write
// back (the result form, the 1-based filter index, the current directory) on confirm only.
#include "platform/chooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "base/path.h"
#include "platform/dialog.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using base::IsAsciiLetter;
using base::LowerAscii;
using base::UpperAscii;

// Strips spaces only; tabs stay. The result is a view into the argument's text.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// "*.*" is the any-file pattern, also for names without a dot.
bool IsAnyFile(std::string_view pattern) {
    return pattern == "*" || pattern == "*.*";
}

using base::FileNameStart;
using base::FolderOf;

// A relative folder is resolved against the current directory, and a failure gives an empty
// string.
std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(base::ToFsPath(folder), error);
    if (error) {
        return {};
    }
    std::string text = base::FromFsPath(absolute.lexically_normal());
    // Normalising keeps a trailing separator, so "/roms/" is cut to "/roms" here. Stopping at the
    // root's length keeps "/" from becoming empty.
    while (text.size() > base::RootLength(text) && base::IsPathSeparator(text.back())) {
        text.pop_back();
    }
    return text;
}

// The deepest folder that holds every one of the folders.
std::string CommonFolder(const std::vector<std::string>& folders) {
    // The list must not be empty. The first folder is the starting guess, and each later one can
    // only shorten it.
    std::string common = folders.front();
    for (const std::string& folder : folders) {
        const auto isRoot = [](const std::string& path) {
            return !path.empty() && path.size() == base::RootLength(path);
        };
        // A matching prefix counts only when it ends at a separator or is a root: "/roms/ab" is
        // not inside "/roms/a", so the guess shrinks to "/roms".
        while (!(folder == common ||
                 (folder.size() > common.size() && folder.compare(0, common.size(), common) == 0 &&
                  (isRoot(common) || base::IsPathSeparator(folder[common.size()]))))) {
            // Nothing lies above a root, so folders that still do not match share none, and the
            // empty result says so.
            if (isRoot(common)) {
                return {};
            }
            common = FolderOf(common);
            if (common.empty()) {
                return {};
            }
        }
    }
    return common;
}

struct ResultText {
    std::string text;
    std::size_t nameOffset = 0;
    std::size_t nameEnd = 0;  // end of the (first) name, for its extension
    std::string folder;       // where the current directory goes
};

// For "/r/a.ngp" the name starts at 3 and ends at 8, and the folder is "/r".
ResultText OneFile(const std::string& path) {
    return ResultText{path, FileNameStart(path), path.size(), FolderOf(path)};
}

// Several files: the folder, then each name relative to it. Files of one folder give bare
// names; files from several folders are named from their deepest common folder, with
// separators inside the names.
ResultText SeveralFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    folders.reserve(paths.size());
    for (const std::string& path : paths) {
        folders.push_back(FolderOf(path));
    }
    const std::string folder = CommonFolder(folders);
    const bool root = !folder.empty() && folder.size() == base::RootLength(folder);
    // The separator after the folder is skipped too, except for a root, whose length already
    // covers it: "/r" skips 3 characters of "/r/a.ngp", "/" skips 1. Without a common folder the
    // full paths stay.
    const std::size_t skip = folder.empty() ? 0 : root ? folder.size() : folder.size() + 1;
    ResultText result;
    result.folder = folder;
    result.text = folder;
    result.text += '\0';
    result.nameOffset = result.text.size();
    for (const std::string& path : paths) {
        result.text.append(path, skip);
        // Zero can stand for "not set yet" because the NUL after the folder puts every name at
        // offset 1 or later.
        if (result.nameEnd == 0) {
            result.nameEnd = result.text.size();
        }
        result.text += '\0';
    }
    // "/r/a.ngp" and "/r/b.ngp" end up as "/r", NUL, "a.ngp", NUL, "b.ngp", NUL, NUL, with the
    // first name from 3 to 8.
    result.text += '\0';
    return result;
}

bool RunChooser(ChooserRecord& record, ChooserRequest::Mode mode) {
    Dialog* owner = record.hwndOwner;
    if (owner == nullptr || record.lpstrFile == nullptr || !owner->isOpen()) {
        return false;
    }
    ChooserRequest request;
    request.mode = mode;
    request.title = record.lpstrTitle.value_or(std::string());
    request.filters = ParseFilterList(record.lpstrFilter);
    // The record counts from 1, the request from 0. An index past the end falls back to the last
    // pair: 5 with three pairs becomes 4, then 2.
    request.filterIndex = record.nFilterIndex == 0 ? 0 : record.nFilterIndex - 1;
    if (request.filterIndex >= request.filters.size()) {
        request.filterIndex = request.filters.empty() ? 0 : request.filters.size() - 1;
    }
    if (record.lpstrInitialDir && !record.lpstrInitialDir->empty()) {
        request.initialDirectory = AbsoluteFolder(*record.lpstrInitialDir);
    }
    request.initialName = *record.lpstrFile;
    request.multiple = (record.Flags & OFN_ALLOWMULTISELECT) != 0;
    request.mustExist = (record.Flags & OFN_FILEMUSTEXIST) != 0;

    ChooserOutcome outcome;
    {
        // The block limits the modal scope to the host's call, so it has ended before any result
        // is written back.
        Dialog::ModalScope scope(*owner);
        outcome = owner->host().runChooser(*owner, request);
    }
    std::vector<std::string>& paths = outcome.paths;
    // The record is untouched up to here, which is what keeps a cancelled chooser from changing
    // anything. One empty path rejects the whole batch.
    if (!outcome.confirmed || paths.empty() ||
        std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty(); })) {
        return false;
    }
    if (!request.multiple) {
        paths.resize(1);
    }
    // The dot is looked for from the start of the name, so "/my.roms/save" still gets the
    // extension. A name that merely ends in a dot counts as having one. lpstrDefExt is given
    // without its dot.
    if (mode == ChooserRequest::Mode::Save && record.lpstrDefExt && !record.lpstrDefExt->empty()) {
        std::string& path = paths.front();
        if (path.find('.', FileNameStart(path)) == std::string::npos) {
            path += '.';
            path += *record.lpstrDefExt;
        }
    }

    // The number of paths picks the form, not the flag: one file chosen with OFN_ALLOWMULTISELECT
    // still gives a plain path.
    const ResultText result = paths.size() == 1 ? OneFile(paths.front()) : SeveralFiles(paths);
    const std::string_view name(result.text.data() + result.nameOffset,
                                result.nameEnd - result.nameOffset);
    const auto dot = name.rfind('.');
    *record.lpstrFile = result.text;
    record.nFileOffset = result.nameOffset;
    // The offset is just past the last dot of the first name: for "/r/a.ngp" it is 3 + 1 + 1 = 5.
    // Without a dot it is the end of that name.
    record.nFileExtension =
        result.nameOffset + (dot == std::string_view::npos ? name.size() : dot + 1);
    std::size_t shown = outcome.filterIndex;
    // The host's index counts from 0 and is held to the pairs that exist before it goes back to
    // counting from 1.
    if (!request.filters.empty()) {
        shown = std::min(shown, request.filters.size() - 1);
    }
    record.nFilterIndex = static_cast<std::uint32_t>(shown + 1);
    // Files without a common folder leave the current directory as it was.
    if (!result.folder.empty()) {
        std::error_code error;
        fs::current_path(base::ToFsPath(result.folder),
                         error);  // a folder that is gone leaves the old one
    }
    return true;
}

}  // namespace

bool GetOpenFileName(ChooserRecord& record) {
    return RunChooser(record, ChooserRequest::Mode::Open);
}

bool GetSaveFileName(ChooserRecord& record) {
    return RunChooser(record, ChooserRequest::Mode::Save);
}

// A NUL-separated list of "ROMs", "*.ngp;*.ngc" gives one filter with two patterns. The strings
// are copied, so the result does not depend on the list's storage.
std::vector<ChooserFilter> ParseFilterList(std::string_view filterList) {
    std::vector<std::string_view> parts;
    while (!filterList.empty()) {
        const auto end = filterList.find('\0');
        const std::string_view part = filterList.substr(0, end);
        // Any empty part ends the list, so a pair with an empty pattern text also cuts off the
        // pairs after it.
        if (part.empty()) {
            break;  // the extra NUL that ends the list
        }
        parts.push_back(part);
        if (end == std::string_view::npos) {
            break;
        }
        filterList.remove_prefix(end + 1);
    }
    std::vector<ChooserFilter> filters;
    // A last display text without a pattern is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        ChooserFilter filter;
        filter.display = std::string(parts[i]);
        std::string_view patterns = parts[i + 1];
        while (true) {
            const auto semicolon = patterns.find(';');
            const std::string_view pattern = Trimmed(patterns.substr(0, semicolon));
            // Doubled or trailing semicolons add no empty pattern.
            if (!pattern.empty()) {
                filter.patterns.emplace_back(pattern);
            }
            if (semicolon == std::string_view::npos) {
                break;
            }
            patterns.remove_prefix(semicolon + 1);
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

bool MatchesPattern(std::string_view fileName, std::string_view pattern) {
    if (IsAnyFile(pattern)) {
        return true;
    }
    // Greedy glob with one backtrack point: the last '*' seen.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starName = 0;
    while (n < fileName.size()) {
        // The star is tested before the literal comparison, so that a '*' in the file name itself
        // cannot use it up. It first stands for nothing and grows only on a mismatch.
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(fileName[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // The last star takes one more character and matching resumes after it. With "*ab" on
            // "aab", the second 'a' fails against 'b', so the star takes the first 'a' and the
            // rest matches.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over can stand for nothing, so "rom*" matches "rom".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string CaseInsensitivePattern(std::string_view pattern) {
    if (IsAnyFile(pattern)) {
        return "*";  // "*.*" would demand a dot of a toolkit that globs literally
    }
    std::string result;
    for (char c : pattern) {
        // Only ASCII letters are paired; wildcards, dots, digits and other bytes pass through, so
        // "*.n1" becomes "*.[nN]1".
        if (IsAsciiLetter(c)) {
            result += '[';
            result += LowerAscii(c);
            result += UpperAscii(c);
            result += ']';
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace platform
