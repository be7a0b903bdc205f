// Wildcards in GAME operands: the folder listed, the names matched, sorted without regard to case.
#include "game_patterns.h"

#include <algorithm>

#include "base/path.h"
#include "base/utf8.h"
#include "core/fs/file_system.h"
#include "messages.h"

namespace cli {
namespace {

// The text cut into whole characters; a byte that starts no UTF-8 sequence is one of its own.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        // Without the minimum of 1, an invalid byte would leave the loop in place forever. The
        // views point into text, which must outlive them.
        const std::size_t length = std::max<std::size_t>(1, base::Utf8SequenceLength(text, at));
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// The usual matching of '*' and '?', going back to the last '*' on a mismatch: linear in the
// name for each '*', never exponential.
bool Matches(std::span<const std::string_view> name, std::span<const std::string_view> pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    // The pattern index of the last '*' and the name index where its run was last tried to end.
    // For "abcb" against "*b", the first 'b' matches but leaves "cb" over, so the '*' takes in
    // more until the last 'b' ends both.
    std::optional<std::size_t> star;
    std::size_t starName = 0;
    while (n < name.size()) {
        // Tested before equality, so a '*' in the pattern stays a wildcard even where the name
        // holds one too.
        if (p < pattern.size() && pattern[p] == "*") {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star) {
            // The last '*' takes one more character and the pattern resumes behind it. Earlier
            // ones need no retry: whatever they could give up, the last can absorb.
            p = *star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; only '*' can still match nothing.
    while (p < pattern.size() && pattern[p] == "*") {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Both folded strings are kept in locals because the character views point into them.
    const std::string foldedName = core::fs::FoldCase(name);
    const std::string foldedPattern = core::fs::FoldCase(pattern);
    const auto nameCharacters = Characters(foldedName);
    const auto patternCharacters = Characters(foldedPattern);
    if (Matches(nameCharacters, patternCharacters)) {
        return true;
    }
    // "read.*" is tried again as "read" for a name without a dot. The dot test keeps "a.b" from
    // matching "a.b.*". Both characters cut off are ASCII, so two bytes are also two elements of
    // patternCharacters.
    const bool endsInDotStar =
        foldedPattern.size() >= 2 &&
        std::string_view(foldedPattern).substr(foldedPattern.size() - 2) == ".*";
    return endsInDotStar && foldedName.find('.') == std::string::npos &&
           Matches(nameCharacters,
                   std::span(patternCharacters).first(patternCharacters.size() - 2));
}

std::optional<std::string> ExpandGamePatterns(std::vector<GameArgument>& games,
                                              const std::vector<bool>& literal) {
    std::vector<GameArgument> expanded;
    for (GameArgument& game : games) {
        const bool isLiteral = game.argument < literal.size() ? literal[game.argument] : true;
        const std::size_t nameStart = base::FileNameStart(game.path);
        const std::string_view pattern = std::string_view(game.path).substr(nameStart);
        if (isLiteral || !HasWildcard(pattern)) {
            expanded.push_back(std::move(game));
            continue;
        }
        // Keeps what stands before the last part as typed, so that folder + name is a path again;
        // a wildcard in it is not expanded.
        const std::string folder = game.path.substr(0, nameStart);
        std::vector<std::string> names =
            core::fs::FileNamesIn(folder).value_or(std::vector<std::string>{});
        std::erase_if(names,
                      [&](const std::string& name) { return !MatchesPattern(name, pattern); });
        if (names.empty()) {
            // Entries before this one may already be moved from, so games is not to be used after
            // an error.
            return "no file matches " + Quoted(game.path);
        }
        std::vector<std::pair<std::string, std::string>> keyed;
        for (std::string& name : names) {
            // The folded name sorts first and the real name breaks ties, so "A.gba" and "a.gba" in
            // one folder still have a fixed order.
            keyed.emplace_back(core::fs::FoldCase(name), std::move(name));
        }
        std::sort(keyed.begin(), keyed.end());
        GameOptions options = game.options;
        for (auto& [key, name] : keyed) {
            expanded.push_back({folder + name, options, game.argument});
            // Later matches get default options, but all keep the argument index of the pattern.
            options = {};
        }
    }
    games = std::move(expanded);
    return std::nullopt;
}

}  // namespace cli
