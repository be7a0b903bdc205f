// The name of a replacement's temporary file, the same on every system.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace core::fs {

inline constexpr std::size_t kMaxTempStem = 200;  // keeps the temporary name within NAME_MAX
inline constexpr int kTempAttempts = 100;

// The start of a name, at most kMaxTempStem bytes, cut where a character starts: a UTF-8
// sequence cut in two is no name on a system that keeps names as UTF-16 (Windows).
inline std::string_view StemOf(std::string_view name) {
    if (name.size() <= kMaxTempStem) {
        return name;
    }
    std::size_t cut = kMaxTempStem;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

// ".name.xxxxxxxx.tmp": hidden, beside the file it stands in for, and told apart by its tail.
inline std::string TempNameFor(const std::string& name, std::mt19937& random) {
    std::uniform_int_distribution<unsigned> digit(0, 35);
    constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string temp(1, '.');
    temp.append(StemOf(name));
    temp.push_back('.');
    for (int i = 0; i < 8; ++i) {
        temp.push_back(kDigits[digit(random)]);
    }
    temp += ".tmp";
    return temp;
}

}  // namespace core::fs
