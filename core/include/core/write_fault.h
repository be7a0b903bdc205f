// A seam for tests in the raw writes of an output: make a chosen write fail as a full disk would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace core {

// One raw write of an output: up to size bytes at offset; the count written, or -1 with errno.
using RawWrite =
    std::function<std::ptrdiff_t(const void* data, std::size_t size, std::int64_t offset)>;

// Stands in for each raw write of an output: it may hand the write on to write, change it, or
// fail it (0 for no progress, -1 with errno set), and returns what write would.
using WriteFault = std::function<std::ptrdiff_t(const RawWrite& write, const void* data,
                                                std::size_t size, std::int64_t offset)>;

}  // namespace core
