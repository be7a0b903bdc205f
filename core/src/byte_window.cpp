// Reading a compilation in chunks: one buffer, refilled from wherever the reader asks.
#include "byte_window.h"

#include <algorithm>

#include "base/uninitialized.h"

namespace core {

ByteWindow::ByteWindow(const CompilationSource& source, std::size_t capacity)
    : source_(source),
      capacity_(std::max<std::size_t>(capacity, kEntryHeaderSize)),
      buffer_(base::MakeUninitialized<std::uint8_t[]>(capacity_)) {}

std::span<const std::uint8_t> ByteWindow::refill(std::int64_t offset, std::size_t minimum) {
    if (failed_ || offset < 0 || offset >= source_.length) {
        return {};
    }
    const std::int64_t available = source_.length - offset;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(available, std::int64_t(minimum)));
    if (!holds(offset, wanted)) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::int64_t>(available, std::int64_t(capacity_)));
        std::size_t got = 0;
        while (got < size) {
            const std::int64_t now = source_.readAt(std::span(buffer_.get() + got, size - got),
                                                    offset + std::int64_t(got), reason_);
            if (now <= 0) {
                // A read that ends before the length measured at the start: the file was cut
                // short meanwhile, and what was found so far may no longer hold.
                failed_ = true;
                changed_ = now == 0;
                held_ = 0;
                return {};
            }
            got += static_cast<std::size_t>(now);
        }
        start_ = offset;
        held_ = got;
        bytesRead_ += std::int64_t(got);
    }
    const std::size_t at = static_cast<std::size_t>(offset - start_);
    return {buffer_.get() + at, held_ - at};
}

}  // namespace core
