// FilesNamed: which of many files each of many names names, by keys looked up in hashed maps.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/fs/file_system.h"
#include "same_file_keys.h"

namespace core::fs {
namespace {

// A class this small is asked pair by pair: its members' real paths would cost more.
constexpr std::size_t kFewSpellings = 8;

using Index = std::unordered_map<std::string, std::vector<std::size_t>>;

// Files of one volume, length and kind, with their spelling keys once a name of the class asks.
struct SpellingClass {
    std::vector<std::size_t> files;
    std::optional<Index> bySpelling;
};

void AddFound(const Index& index, const std::string& key, std::vector<std::size_t>& found) {
    if (const auto hit = index.find(key); !key.empty() && hit != index.end()) {
        found.insert(found.end(), hit->second.begin(), hit->second.end());
    }
}

}  // namespace

std::vector<std::vector<std::size_t>> FilesNamed(std::span<const std::string> names,
                                                 std::span<const std::string> files) {
    Index byName;
    std::unordered_map<std::string, SpellingClass> classes;
    for (std::size_t f = 0; f < files.size(); ++f) {
        SameFileKeys keys = KeysOf(files[f]);
        if (!keys.name.empty()) {
            byName[std::move(keys.name)].push_back(f);
        }
        if (!keys.spelling.empty()) {
            classes[std::move(keys.spelling)].files.push_back(f);
        }
    }
    std::vector<std::vector<std::size_t>> named(names.size());
    std::vector<std::size_t> found;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const SameFileKeys keys = KeysOf(names[n]);
        found.clear();
        AddFound(byName, keys.name, found);
        if (const auto hit = classes.find(keys.spelling);
            !keys.spelling.empty() && hit != classes.end()) {
            SpellingClass& spellings = hit->second;
            if (spellings.files.size() <= kFewSpellings) {
                found.insert(found.end(), spellings.files.begin(), spellings.files.end());
            } else {
                if (!spellings.bySpelling) {
                    spellings.bySpelling.emplace();
                    for (const std::size_t f : spellings.files) {
                        if (std::string key = SpellingKey(files[f]); !key.empty()) {
                            (*spellings.bySpelling)[std::move(key)].push_back(f);
                        }
                    }
                }
                AddFound(*spellings.bySpelling, SpellingKey(names[n]), found);
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        // The keys only find the pairs that could be one file; the answer is NamesSameFile's.
        for (const std::size_t f : found) {
            if (NamesSameFile(names[n], files[f])) {
                named[n].push_back(f);
            }
        }
    }
    return named;
}

}  // namespace core::fs
