// The name of a replacement's temporary file, the same on every system.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace core::fs {

inline constexpr std::size_t kMaxTempStem = 200;  // keeps the temporary name within NAME_MAX
inline constexpr int kTempAttempts = 100;

// ".name.xxxxxxxx.tmp": hidden, beside the file it stands in for, and told apart by its tail.
inline std::string TempNameFor(const std::string& name, std::mt19937& random) {
    std::uniform_int_distribution<unsigned> digit(0, 35);
    constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string temp(1, '.');
    temp.append(name, 0, kMaxTempStem);
    temp.push_back('.');
    for (int i = 0; i < 8; ++i) {
        temp.push_back(kDigits[digit(random)]);
    }
    temp += ".tmp";
    return temp;
}

}  // namespace core::fs
