// The exit statuses of the command-line programs.
#pragma once

namespace cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the build or the listing failed
inline constexpr int kExitUsage = 2;    // the command line cannot be run

}  // namespace cli
