// What NamesSameFile compares of one name, as keys: each system's own, for FilesNamed to look
// names up by instead of asking of every pair.
#pragma once

#include <string>

namespace core::fs {

// Two names that NamesSameFile could find to be one file share their name key, or, on a system
// where the spellings of one name may have identities of their own, their spelling class.
struct SameFileKeys {
    // The identity of the file there, or for a name nothing has yet, its canonical name as the
    // system compares names; empty for the empty name, which names no file.
    std::string name;
    // For a file that is there: its volume, length and kind, which the other spellings of its
    // name share (SpellingKey tells those of one class apart); empty where identities tell all.
    std::string spelling;
};

// The keys of path, from one look at the file system (and, for a name nothing has, its
// canonical name).
SameFileKeys KeysOf(const std::string& path);

// Within one spelling class, what the spellings of one name share: the real path, its letter
// case folded; empty when it cannot be had.
std::string SpellingKey(const std::string& path);

}  // namespace core::fs
