// Wildcards in GAME operands, expanded by the program where the shell leaves them (Windows).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace cli {

// Whether a name holds '*' (any run of characters) or '?' (any one character).
bool HasWildcard(std::string_view name);

// Whether a file name matches a pattern of its folder, letter case ignored as the file system
// ignores it; '*' and '?' stand for whole characters, and a pattern ending in ".*" also matches
// a name without that dot, as "*.*" matches every name on Windows.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Replaces each GAME whose argument is not literal (literal[argument], every argument when
// literal is shorter) and holds a wildcard by the files of its folder that its last part
// matches, sorted by name with letter case ignored, so that a build is repeatable. The first of
// them takes the per-game options written before the pattern. The error message when a pattern
// matches no file.
std::optional<std::string> ExpandGamePatterns(std::vector<GameArgument>& games,
                                              const std::vector<bool>& literal);

}  // namespace cli
