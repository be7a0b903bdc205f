// Writing every byte at a position, through short and interrupted writes.
#include "base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace base {

bool WriteAllAt(const PositionedWrite& write, const void* data, std::size_t size,
                std::int64_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const std::ptrdiff_t written = write(bytes, size, offset);
        // An interrupted call wrote nothing, so the same bytes go out again at the same offset.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, as retrying it could loop forever.
        if (written <= 0) {
            return false;
        }
        // All three move together: 10 bytes at offset 100 with 4 written leave 6 bytes for offset
        // 104.
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool WriteAllAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
    return WriteAllAt(
        [fd](const void* bytes, std::size_t count, std::int64_t at) {
            return static_cast<std::ptrdiff_t>(pwrite(fd, bytes, count, static_cast<off_t>(at)));
        },
        data, size, offset);
}

}  // namespace base
