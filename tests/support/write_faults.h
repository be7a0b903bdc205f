// Faults put into a build's raw writes by the tests: a change made to the files at a chosen
// moment of the build.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/write_fault.h"

namespace test_support {

// Hands every write on to the file, and calls change before the first one.
inline core::WriteFault ChangeAtFirstWrite(std::function<void()> change) {
    auto done = std::make_shared<bool>(false);
    return
        [=](const core::RawWrite& write, const void* data, std::size_t size, std::int64_t offset) {
            if (!*done) {
                *done = true;
                change();
            }
            return write(data, size, offset);
        };
}

// Hands every write on to the file with the byte at offset target changed (all its bits
// flipped) on its way, while the build believes it wrote the original: what a disk or cable
// that damages data does.
inline core::WriteFault ChangeByteOnItsWay(std::int64_t target) {
    return
        [=](const core::RawWrite& write, const void* data, std::size_t size, std::int64_t offset) {
            if (target < offset || target >= offset + static_cast<std::int64_t>(size)) {
                return write(data, size, offset);
            }
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            std::vector<std::uint8_t> changed(bytes, bytes + size);
            changed[static_cast<std::size_t>(target - offset)] ^= 0xFF;
            const std::ptrdiff_t written = write(changed.data(), size, offset);
            return written;
        };
}

}  // namespace test_support
