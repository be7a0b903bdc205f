// The name of a replacement's temporary file, the same on every system.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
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

// The generator of a replacement's temporary names, small and seeded without the system's source
// of randomness, which costs a trip to the hypervisor on a virtual machine, for each file of an
// extraction: the clock and an address of the caller's (placed anew in each process) tell the
// names of one moment apart, and a name that is taken all the same is tried again.
inline std::minstd_rand TempNameRandom(const void* salt) {
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t mixed =
        now ^ (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(salt)) << 17);
    // splitmix64's finish, so that close times and places give far-apart seeds.
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
    mixed ^= mixed >> 31;
    return std::minstd_rand(static_cast<std::uint32_t>(mixed % 0x7FFFFFFEu) + 1);
}

// ".name.xxxxxxxx.tmp": hidden, beside the file it stands in for, and told apart by its tail.
inline std::string TempNameFor(const std::string& name, std::minstd_rand& random) {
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
