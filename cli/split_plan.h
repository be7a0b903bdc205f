// --split: the sizes a compilation may be cut to, the games of each part, and the parts' names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// SIZE as --split takes it: 4, 8, 16 or 32 followed by M or MiB in any letter case (32M, 32m,
// 32MiB, 32mib); nothing for anything else.
std::optional<std::int64_t> ParseSplitSize(std::string_view text);

struct SplitPlan {
    // Each part's games as indexes into the list, in list order.
    std::vector<std::vector<std::size_t>> parts;
    // The first game that does not fit a part even alone; the plan is empty then.
    std::optional<std::size_t> tooLarge;
};

// Cuts the list into parts of at most limit bytes, each holding fixedBytes (the emulator image,
// splash, BIOS entries and empty slot) and the games that follow in order, a new part starting
// only when the next game would not fit the one being filled. gameBytes: each game's entry,
// header included.
SplitPlan PlanSplit(std::int64_t fixedBytes, std::span<const std::int64_t> gameBytes,
                    std::int64_t limit);

// The name of part number (from 1) of output: "-N" before the last extension of its file name,
// or at its end when it has none ("Corvane.GBA" -> "Corvane-2.GBA", "out" -> "out-2").
std::string SplitOutputName(std::string_view output, std::size_t number);

}  // namespace cli
