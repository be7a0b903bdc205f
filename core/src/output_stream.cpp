// The buffered output stream of a compilation.
#include "output_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace core {

OutputStream::OutputStream(fs::ReplacementFile& file, WriteFault fault)
    : file_(file),
      fault_(std::move(fault)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)) {}

bool OutputStream::writeRaw(const std::uint8_t* data, std::size_t size, std::int64_t offset) {
    while (ok_ && size > 0) {
        const std::ptrdiff_t written = file_.WriteAt(data, size, offset, fault_);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ok_ = false;
            error_ = written < 0 ? std::error_code(errno, std::generic_category())
                                 : std::make_error_code(std::errc::no_space_on_device);
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return ok_;
}

bool OutputStream::flush() {
    if (used_ > 0 && writeRaw(buffer_.get(), used_, flushed_)) {
        flushed_ += static_cast<std::int64_t>(used_);
    }
    used_ = 0;
    // A compilation of a gigabyte would otherwise reach the disk only at the final flush, after
    // every byte is copied; sent on as it goes, the disk writes while the next bytes are read.
    // Only whole aligned stretches are sent: a page on its way to the disk makes the next write
    // into it wait for the disk, and the headers put every image off page boundaries. A header
    // patched later is simply sent again.
    const std::int64_t whole = flushed_ & ~(kWritebackAlignment - 1);
    if (ok_ && whole - sentToDisk_ >= kWritebackStep) {
        file_.StartWriteback(sentToDisk_, whole - sentToDisk_);
        sentToDisk_ = whole;
    }
    return ok_;
}

void OutputStream::write(std::span<const std::uint8_t> bytes) {
    if (!ok_) {
        return;
    }
    if (bytes.size() > kBufferSize - used_) {
        flush();
    }
    if (bytes.size() >= kBufferSize) {
        if (writeRaw(bytes.data(), bytes.size(), flushed_)) {
            flushed_ += static_cast<std::int64_t>(bytes.size());
        }
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void OutputStream::fill(std::uint8_t value, std::size_t count) {
    while (ok_ && count > 0) {
        const auto space = reserve(1);
        const std::size_t now = std::min(count, space.size());
        std::memset(space.data(), value, now);
        commit(now);
        count -= now;
    }
}

std::span<std::uint8_t> OutputStream::reserve(std::size_t minimum) {
    if (kBufferSize - used_ < std::min(minimum, kBufferSize)) {
        flush();
    }
    return {buffer_.get() + used_, kBufferSize - used_};
}

void OutputStream::commit(std::size_t count) {
    used_ += std::min(count, kBufferSize - used_);
}

void OutputStream::patch(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (!ok_ || offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > position()) {
        return;
    }
    // The part that already reached the file is written again there; the rest is still buffered.
    const std::size_t onFile = static_cast<std::size_t>(
        std::clamp<std::int64_t>(flushed_ - offset, 0, static_cast<std::int64_t>(bytes.size())));
    if (onFile > 0 && !writeRaw(bytes.data(), onFile, offset)) {
        return;
    }
    if (onFile < bytes.size()) {
        const std::size_t at =
            static_cast<std::size_t>(offset + static_cast<std::int64_t>(onFile) - flushed_);
        std::memcpy(buffer_.get() + at, bytes.data() + onFile, bytes.size() - onFile);
    }
}

}  // namespace core
