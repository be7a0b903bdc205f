// Telling whether two names are one file, by identity and by the spelling the folder keeps.
#include "core/same_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/file_replace.h"
#include "core/paths.h"
#include "core/utf8.h"

namespace core {
namespace {

// The process's own locale may be anything ("C" folds only ASCII); names are UTF-8 bytes.
locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t DecodeUtf8(std::string_view sequence) {
    if (sequence.size() == 1) {
        return static_cast<unsigned char>(sequence[0]);
    }
    const unsigned char lead = static_cast<unsigned char>(sequence[0]);
    char32_t point = lead & (0x7f >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        point = (point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3f);
    }
    return point;
}

void AppendUtf8(std::string& text, char32_t point) {
    const auto byte = [](char32_t value) { return static_cast<char>(value); };
    if (point < 0x80) {
        text += byte(point);
    } else if (point < 0x800) {
        text += byte(0xc0 | (point >> 6));
        text += byte(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        text += byte(0xe0 | (point >> 12));
        text += byte(0x80 | ((point >> 6) & 0x3f));
        text += byte(0x80 | (point & 0x3f));
    } else {
        text += byte(0xf0 | (point >> 18));
        text += byte(0x80 | ((point >> 12) & 0x3f));
        text += byte(0x80 | ((point >> 6) & 0x3f));
        text += byte(0x80 | (point & 0x3f));
    }
}

char32_t FoldPoint(char32_t point) {
    if (point < 0x80 || Utf8Locale() == locale_t{}) {
        return point >= 'a' && point <= 'z' ? point - 'a' + 'A' : point;
    }
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(point), Utf8Locale()));
}

std::optional<std::string> RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

std::vector<std::string> Components(const std::string& absolute) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < absolute.size()) {
        std::size_t end = absolute.find(kPathSeparator, start);
        if (end == std::string::npos) {
            end = absolute.size();
        }
        if (end > start) {
            parts.push_back(absolute.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::optional<std::unordered_set<std::string>> FolderEntries(const std::string& folder) {
    struct Closer {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    const std::unique_ptr<DIR, Closer> dir(opendir(folder.c_str()));
    if (!dir) {
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        names.emplace(entry->d_name);
    }
    return names;
}

// Two absolute names without links or dots that differ only in letter case are one file when,
// at each place where their spellings differ, the folder does not hold both spellings: a
// case-ignoring file system keeps one spelling of a name, a case-keeping one lists each.
bool SpellingsOfOneName(const std::string& a, const std::string& b) {
    if (FoldCase(a) != FoldCase(b)) {
        return false;
    }
    const std::vector<std::string> partsA = Components(a);
    const std::vector<std::string> partsB = Components(b);
    if (partsA.size() != partsB.size()) {
        return false;
    }
    std::string folder(1, kPathSeparator);
    for (std::size_t i = 0; i < partsA.size(); ++i) {
        if (partsA[i] != partsB[i]) {
            const auto entries = FolderEntries(folder);
            if (!entries || (entries->contains(partsA[i]) && entries->contains(partsB[i]))) {
                return false;
            }
        }
        folder = JoinPath(folder == std::string(1, kPathSeparator) ? "" : folder, partsA[i]);
    }
    return true;
}

// Whether the folder finds its entry name under the name's other letter case: nothing when
// the name has no letter to swap.
std::optional<bool> IgnoresCaseOf(const std::string& folder, const std::string& name,
                                  const std::unordered_set<std::string>& entries) {
    std::string swapped = name;
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (swapped == name) {
        return std::nullopt;
    }
    if (entries.contains(swapped)) {
        return false;  // both spellings listed: two files
    }
    struct stat info {};
    return stat(JoinPath(folder, swapped).c_str(), &info) == 0;
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            folded += text[at++];
            continue;
        }
        AppendUtf8(folded, FoldPoint(DecodeUtf8(text.substr(at, length))));
        at += length;
    }
    return folded;
}

bool NamesSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    struct stat infoA {};
    struct stat infoB {};
    const bool existsA = stat(a.c_str(), &infoA) == 0;
    const bool existsB = stat(b.c_str(), &infoB) == 0;
    if (existsA && existsB) {
        if (infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino) {
            return true;
        }
        // Spellings of one file share everything but, on some file systems, the inode number.
        if (infoA.st_dev != infoB.st_dev || infoA.st_size != infoB.st_size ||
            (infoA.st_mode & S_IFMT) != (infoB.st_mode & S_IFMT)) {
            return false;
        }
        const auto realA = RealPath(a);
        const auto realB = RealPath(b);
        return realA && realB && SpellingsOfOneName(*realA, *realB);
    }
    if (existsA || existsB) {
        return false;  // a case-ignoring file system would have found the other spelling too
    }
    // Neither exists yet: one file once made if one folder would hold both names as one.
    const std::string canonicalA = CanonicalName(a);
    const std::string canonicalB = CanonicalName(b);
    if (canonicalA == canonicalB) {
        return true;
    }
    const auto splitA = SplitPath(canonicalA);
    const auto splitB = SplitPath(canonicalB);
    if (!splitA || !splitB || FoldCase(splitA->fileName) != FoldCase(splitB->fileName)) {
        return false;
    }
    const std::string folderA = splitA->directory.empty() ? "/" : splitA->directory;
    const std::string folderB = splitB->directory.empty() ? "/" : splitB->directory;
    return (folderA == folderB || NamesSameFile(folderA, folderB)) && FolderIgnoresCase(folderA);
}

bool FolderIgnoresCase(const std::string& folder) {
    const auto entries = FolderEntries(folder);
    if (!entries) {
        return true;
    }
    for (const std::string& name : *entries) {
        if (const auto answer = IgnoresCaseOf(folder, name, *entries)) {
            return *answer;
        }
    }
    // No name to try inside: the folder's own name in its parent, on the same file system.
    const auto real = RealPath(folder);
    const auto split = real ? SplitPath(*real) : std::nullopt;
    if (!split) {
        return true;
    }
    const std::string parent = split->directory.empty() ? "/" : split->directory;
    struct stat folderInfo {};
    struct stat parentInfo {};
    const auto parentEntries = FolderEntries(parent);
    if (stat(real->c_str(), &folderInfo) != 0 || stat(parent.c_str(), &parentInfo) != 0 ||
        folderInfo.st_dev != parentInfo.st_dev || !parentEntries) {
        return true;
    }
    return IgnoresCaseOf(parent, split->fileName, *parentEntries).value_or(true);
}

}  // namespace core
