// The build profiles: the five constants in which Pellicor and Quenmark differ.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace core {

struct BuildProfile {
    std::string_view windowTitle;
    std::string_view emulatorFile;  // bare name, opened in the current directory at build time
    std::array<std::uint8_t, 4> entryMagic;  // in file order
    std::string_view bios1Caption;
    std::string_view bios2Caption;
};

inline constexpr BuildProfile kPellicorProfile{
    "Pellicor", "pellicor.gba", {0x4E, 0x47, 0x50, 0x1A}, "BnW BIOS", "Color    BIOS"};

inline constexpr BuildProfile kQuenmarkProfile{
    "Quenmark", "quenmark.gba", {0x53, 0x4D, 0x53, 0x1A}, "SMS BIOS", "GameGear BIOS"};

}  // namespace core
