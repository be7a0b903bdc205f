// Faults put into a build's raw writes by the tests: a change made to the files at a chosen
// moment of the build.
#pragma once

#include <functional>
#include <memory>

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

}  // namespace test_support
