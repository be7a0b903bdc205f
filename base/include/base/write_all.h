// Writing every byte at a position of a POSIX descriptor, through short and interrupted writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace base {

// One positioned write: up to size bytes at offset; the count written, or -1 with errno set.
using PositionedWrite =
    std::function<std::ptrdiff_t(const void* data, std::size_t size, std::int64_t offset)>;

// Writes all size bytes at offset, again after EINTR and short writes; false when a write fails
// or makes no progress.
bool WriteAllAt(const PositionedWrite& write, const void* data, std::size_t size,
                std::int64_t offset);

// The same through pwrite on fd.
bool WriteAllAt(int fd, const void* data, std::size_t size, std::int64_t offset);

}  // namespace base
