// Whether two names are one file, also on file systems that ignore letter case (FAT, exFAT,
// NTFS), where two spellings of one name may even report two different inode numbers.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The text with every letter folded to one case, by whole UTF-8 characters (bytes that are not
// UTF-8 are kept): the comparison a case-ignoring file system makes of two names.
std::string FoldCase(std::string_view text);

// Whether a and b name the same file: the same file by identity (hard links, symbolic links,
// other spellings of a folder), or two spellings of one name that the file system does not tell
// apart. When neither exists they are the same when their canonical names are, compared
// without regard to case in a folder that ignores it. Empty names are never the same.
bool NamesSameFile(const std::string& a, const std::string& b);

// Whether the file system of an existing folder ignores letter case in names. Decided by the
// folder's own entries; a folder with no name to try is taken to ignore it, the safe answer
// for a check that refuses to overwrite.
bool FolderIgnoresCase(const std::string& folder);

}  // namespace core
