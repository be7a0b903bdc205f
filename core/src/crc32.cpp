// The CRC-32 of a stretch of an open file, read a chunk at a time; the CRC itself is zlib's
// (crc32_zlib.cpp) or the project's own (crc32_own.cpp).
#include "core/crc32.h"

#include <algorithm>

#include "base/uninitialized.h"
#include "core/fs/file_system.h"

namespace core {

std::optional<std::uint32_t> Crc32OfStretch(std::FILE* file, std::int64_t offset,
                                            std::int64_t length, std::error_code& reason) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const auto buffer = base::MakeUninitialized<std::uint8_t[]>(
        static_cast<std::size_t>(std::clamp<std::int64_t>(length, 1, kChunk)));
    std::uint32_t crc = 0;
    for (std::int64_t done = 0; done < length;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(length - done, static_cast<std::int64_t>(kChunk)));
        const std::int64_t got = fs::ReadAt(file, buffer.get(), wanted, offset + done, reason);
        if (got <= 0) {
            if (got == 0) {
                reason = std::make_error_code(std::errc::io_error);
            }
            return std::nullopt;
        }
        crc = Crc32({buffer.get(), static_cast<std::size_t>(got)}, crc);
        done += got;
    }
    return crc;
}

}  // namespace core
