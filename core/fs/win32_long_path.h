// Paths too long for the system's ordinary paths, in the extended-length form that every
// Windows 10 and 11 takes whatever its LongPathsEnabled setting says.
#pragma once

#include <cstddef>
#include <string>

namespace core::fs {

// Longer than this, a path is given to the system as \\?\C:\... or \\?\UNC\server\share\...:
// MAX_PATH less the room CreateDirectoryW keeps for an 8.3 name, the shortest limit of the calls
// the file layer makes.
inline constexpr std::size_t kOrdinaryPathLimit = 247;

// The path the system is handed for path: unchanged when its full form is within the limit, when
// it is already in the \\?\ or \\.\ form, or when it has no drive or share to start from; else
// its full form with the prefix. The system does not normalise a \\?\ path, so the full form is
// made first: relative to the current folder, "." and ".." parts resolved, '/' read as '\',
// trailing dots and blanks of a name dropped, as the system does with an ordinary path.
std::wstring ExtendedLengthPath(std::wstring path);

}  // namespace core::fs
