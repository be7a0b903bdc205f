// Cutting a list of games into compilations of a chosen size.
#include "split_plan.h"

#include "base/ascii.h"
#include "base/path.h"

namespace cli {

std::optional<std::int64_t> ParseSplitSize(std::string_view text) {
    for (const std::int64_t mebibytes : {4, 8, 16, 32}) {
        const std::string number = std::to_string(mebibytes);
        if (!text.starts_with(number)) {
            continue;
        }
        // The unit as people write it: a cartridge is never counted in millions of bytes, so
        // "m" cannot mean anything else.
        const std::string_view unit = text.substr(number.size());
        if (base::EqualIgnoringAsciiCase(unit, "M") || base::EqualIgnoringAsciiCase(unit, "MiB")) {
            return mebibytes << 20;
        }
    }
    return std::nullopt;
}

SplitPlan PlanSplit(std::int64_t fixedBytes, std::span<const std::int64_t> gameBytes,
                    std::int64_t limit) {
    SplitPlan plan;
    std::int64_t used = 0;
    for (std::size_t i = 0; i < gameBytes.size(); ++i) {
        if (fixedBytes + gameBytes[i] > limit) {
            return SplitPlan{{}, i};
        }
        if (plan.parts.empty() || used + gameBytes[i] > limit) {
            plan.parts.emplace_back();
            used = fixedBytes;
        }
        plan.parts.back().push_back(i);
        used += gameBytes[i];
    }
    if (plan.parts.empty()) {
        plan.parts.emplace_back();  // no game: one part of the fixed blocks, as without --split
    }
    return plan;
}

std::string SplitOutputName(std::string_view output, std::size_t number) {
    const std::size_t nameStart = base::FileNameStart(output);
    const std::size_t dot = output.rfind('.');
    // A leading dot starts a hidden file's name, not an extension.
    const std::size_t at = dot == std::string_view::npos || dot <= nameStart ? output.size() : dot;
    return std::string(output.substr(0, at)) + "-" + std::to_string(number) +
           std::string(output.substr(at));
}

}  // namespace cli
