// A window onto a compilation: the bytes around one offset, read in chunks through its source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>

#include "core/compilation_reader.h"

namespace core {

class ByteWindow {
  public:
    // Holds at most capacity bytes at a time.
    ByteWindow(const CompilationSource& source, std::size_t capacity);

    // The bytes held from offset on, at least minimum of them unless the file ends sooner:
    // when they are not all held, capacity bytes from offset are read (fewer at the end). An
    // empty span at or past the end, or once a read has failed.
    std::span<const std::uint8_t> from(std::int64_t offset, std::size_t minimum) {
        // Held already most of the time: the sweep asks for each header it passes.
        if (!failed_ && holds(offset, minimum)) {
            const auto at = static_cast<std::size_t>(offset - start_);
            return {buffer_.get() + at, held_ - at};
        }
        return refill(offset, minimum);
    }

    // Whether the count bytes from offset are held, so that from() would read nothing.
    bool holds(std::int64_t offset, std::size_t count) const {
        return offset >= start_ && offset - start_ <= std::int64_t(held_) &&
               held_ - static_cast<std::size_t>(offset - start_) >= count;
    }

    // False once a read failed or came back short of the length the file was measured at.
    bool ok() const { return !failed_; }
    bool changed() const { return changed_; }
    const std::error_code& reason() const { return reason_; }
    // Bytes read so far.
    std::int64_t bytesRead() const { return bytesRead_; }

  private:
    std::span<const std::uint8_t> refill(std::int64_t offset, std::size_t minimum);

    const CompilationSource& source_;
    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::int64_t start_ = 0;  // the file offset of buffer_[0]
    std::size_t held_ = 0;
    std::int64_t bytesRead_ = 0;
    bool failed_ = false;
    bool changed_ = false;
    std::error_code reason_;
};

}  // namespace core
