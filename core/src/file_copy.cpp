// Writing a new file whole through the replacing writer of the file-system seam, left parked.
#include "core/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/uninitialized.h"
#include "core/crc32.h"
#include "core/fs/file_system.h"

namespace core {
namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// Writes all of bytes at offset; the system's reason when it cannot, "No space left on device"
// for a write that made no progress.
std::error_code WriteAt(fs::ReplacementFile& file, std::span<const std::uint8_t> bytes,
                        std::int64_t offset) {
    errno = 0;
    if (file.writeAllAt(bytes, offset)) {
        return {};
    }
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(std::errc::no_space_on_device);
}

// Copies length bytes of source from offset into file, taking their CRC-32.
std::error_code CopyStretch(std::FILE* source, std::int64_t offset, std::int64_t length,
                            fs::ReplacementFile& file, std::uint32_t& crc) {
    const auto buffer = base::MakeUninitialized<std::uint8_t[]>(kCopyChunk);
    std::error_code reason;
    crc = 0;
    for (std::int64_t done = 0; done < length;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(length - done, static_cast<std::int64_t>(kCopyChunk)));
        const std::int64_t got = fs::ReadAt(source, buffer.get(), wanted, offset + done, reason);
        if (got <= 0) {
            return got < 0 ? reason : std::make_error_code(std::errc::io_error);
        }
        const auto size = static_cast<std::size_t>(got);
        if (const std::error_code failure = WriteAt(file, {buffer.get(), size}, done)) {
            return failure;
        }
        crc = Crc32({buffer.get(), size}, crc);
        done += got;
    }
    return {};
}

// Makes the temporary file for the name target, hands it to write, and parks it.
template <typename Write>
std::optional<fs::ParkedFile> ParkWhole(const std::string& target, std::error_code& reason,
                                        bool durable, Write&& write) {
    auto file = fs::ReplacementFile::createForName(target, reason);
    if (!file) {
        return std::nullopt;
    }
    if (!durable) {
        file->deferSync();
    }
    if (reason = write(*file); reason) {
        return std::nullopt;
    }
    return file->park(reason);
}

}  // namespace

std::optional<fs::ParkedFile> ParkFileFrom(std::FILE* source, std::int64_t offset,
                                           std::int64_t length, const std::string& target,
                                           std::uint32_t& crc, std::error_code& reason,
                                           bool durable) {
    return ParkWhole(target, reason, durable, [&](fs::ReplacementFile& file) {
        return CopyStretch(source, offset, length, file, crc);
    });
}

std::optional<fs::ParkedFile> ParkFileOf(std::span<const std::uint8_t> bytes,
                                         const std::string& target, std::error_code& reason) {
    return ParkWhole(target, reason, true,
                     [&](fs::ReplacementFile& file) { return WriteAt(file, bytes, 0); });
}

}  // namespace core
