// Writing a new file whole through the replacing writer of the file-system seam.
#include "core/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/uninitialized.h"
#include "core/fs/file_system.h"

namespace core {
namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// Makes the temporary file, hands it to write, and names it.
template <typename Write>
std::error_code WriteWhole(const std::string& target, bool replace, Write&& write) {
    if (!replace && fs::KindOf(target) != fs::Kind::Missing) {
        return std::make_error_code(std::errc::file_exists);
    }
    std::error_code reason;
    auto file = fs::ReplacementFile::Create(target, reason);
    if (!file) {
        return reason;
    }
    if (reason = write(*file); reason) {
        return reason;
    }
    const bool named = replace ? file->Commit(reason) : file->CommitNew(reason);
    return named ? std::error_code() : reason;
}

// Writes all of bytes at offset; the system's reason when it cannot, "No space left on device"
// for a write that made no progress.
std::error_code WriteAt(fs::ReplacementFile& file, std::span<const std::uint8_t> bytes,
                        std::int64_t offset) {
    errno = 0;
    if (file.WriteAllAt(bytes, offset)) {
        return {};
    }
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(std::errc::no_space_on_device);
}

}  // namespace

std::error_code WriteFileFrom(std::FILE* source, std::int64_t offset, std::int64_t length,
                              const std::string& target, bool replace) {
    return WriteWhole(target, replace, [&](fs::ReplacementFile& file) {
        const auto buffer = base::MakeUninitialized<std::uint8_t[]>(kCopyChunk);
        std::error_code reason;
        for (std::int64_t done = 0; done < length;) {
            const auto wanted = static_cast<std::size_t>(
                std::min<std::int64_t>(length - done, static_cast<std::int64_t>(kCopyChunk)));
            const std::int64_t got =
                fs::ReadAt(source, buffer.get(), wanted, offset + done, reason);
            if (got <= 0) {
                return got < 0 ? reason : std::make_error_code(std::errc::io_error);
            }
            const auto size = static_cast<std::size_t>(got);
            if (const std::error_code failure = WriteAt(file, {buffer.get(), size}, done)) {
                return failure;
            }
            done += got;
        }
        return std::error_code();
    });
}

std::error_code WriteFileOf(std::span<const std::uint8_t> bytes, const std::string& target,
                            bool replace) {
    return WriteWhole(target, replace,
                      [&](fs::ReplacementFile& file) { return WriteAt(file, bytes, 0); });
}

}  // namespace core
