// The buffered output stream of a compilation.
#include "output_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/uninitialized.h"
#include "core/crc32.h"

namespace core {

OutputStream::OutputStream(fs::ReplacementFile& file, WriteFault fault, WriteRecord* record)
    : file_(file),
      fault_(std::move(fault)),
      buffer_(base::MakeUninitialized<std::uint8_t[]>(kBufferSize)),
      record_(record) {}

void OutputStream::note(const std::uint8_t* data, std::size_t size, WrittenPiece::Source source,
                        std::uint8_t fill) {
    if (record_ == nullptr || size == 0) {
        return;
    }
    WriteRecord& record = *record_;
    const auto length = static_cast<std::int64_t>(size);
    WrittenPiece* last = record.pieces.empty() ? nullptr : &record.pieces.back();
    const bool continues = last != nullptr && last->source == source &&
                           ((source == WrittenPiece::Source::File && last->path == source_ &&
                             last->fileOffset + last->length == sourceOffset_) ||
                            (source == WrittenPiece::Source::Fill && last->fill == fill));
    if (continues) {
        last->length += length;
    } else {
        WrittenPiece piece{record.length, length, source};
        if (source == WrittenPiece::Source::File) {
            piece.path = source_;
            piece.fileOffset = sourceOffset_;
        } else if (source == WrittenPiece::Source::Fill) {
            piece.fill = fill;
        } else {
            piece.bytes.assign(data, data + size);
        }
        record.pieces.push_back(std::move(piece));
    }
    for (std::size_t at = 0; at < size;) {
        const std::int64_t within = record.length % WriteRecord::kChunkSize;
        const std::size_t now =
            std::min(size - at, static_cast<std::size_t>(WriteRecord::kChunkSize - within));
        const std::uint32_t crc =
            Crc32({data + at, now}, within == 0 ? 0 : record.chunkCrcs.back());
        if (within == 0) {
            record.chunkCrcs.push_back(crc);
        } else {
            record.chunkCrcs.back() = crc;
        }
        at += now;
        record.length += static_cast<std::int64_t>(now);
    }
}

// A patch changes bytes whose CRC is taken already. CRC-32 is linear: the CRC of a stretch
// changes by the CRC of the change alone, moved past the bytes behind it, so each chunk's CRC is
// mended from the bytes it held before, which the record keeps for every header.
void OutputStream::notePatch(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (record_ == nullptr || bytes.empty()) {
        return;
    }
    WriteRecord& record = *record_;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    auto piece = std::upper_bound(
        record.pieces.begin(), record.pieces.end(), offset,
        [](std::int64_t at, const WrittenPiece& candidate) { return at < candidate.offset; });
    if (piece == record.pieces.begin() || (--piece)->source != WrittenPiece::Source::Bytes ||
        end > piece->offset + piece->length) {
        record.complete = false;
        return;
    }
    std::uint8_t* former = piece->bytes.data() + (offset - piece->offset);
    for (std::int64_t from = offset; from < end;) {
        const std::size_t chunk = static_cast<std::size_t>(from / WriteRecord::kChunkSize);
        const std::int64_t chunkEnd =
            static_cast<std::int64_t>(chunk + 1) * WriteRecord::kChunkSize;
        const std::int64_t to = std::min(end, chunkEnd);
        const std::span<const std::uint8_t> before(former + (from - offset),
                                                   static_cast<std::size_t>(to - from));
        const std::span<const std::uint8_t> after = bytes.subspan(
            static_cast<std::size_t>(from - offset), static_cast<std::size_t>(to - from));
        const std::uint32_t change = Crc32(before) ^ Crc32(after);
        record.chunkCrcs[chunk] ^= Crc32Combine(change, 0, std::min(record.length, chunkEnd) - to);
        from = to;
    }
    std::memcpy(former, bytes.data(), bytes.size());
}

void OutputStream::readingFrom(std::shared_ptr<const std::string> path) {
    source_ = std::move(path);
    sourceOffset_ = 0;
}

bool OutputStream::writeRaw(const std::uint8_t* data, std::size_t size, std::int64_t offset) {
    while (ok_ && size > 0) {
        const std::ptrdiff_t written = file_.writeAt(data, size, offset, fault_);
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
        file_.startWriteback(sentToDisk_, whole - sentToDisk_);
        sentToDisk_ = whole;
    }
    return ok_;
}

void OutputStream::write(std::span<const std::uint8_t> bytes) {
    if (!ok_) {
        return;
    }
    note(bytes.data(), bytes.size(), WrittenPiece::Source::Bytes);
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
        note(space.data(), now, WrittenPiece::Source::Fill, value);
        used_ += now;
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
    count = std::min(count, kBufferSize - used_);
    note(buffer_.get() + used_, count, WrittenPiece::Source::File);
    sourceOffset_ += static_cast<std::int64_t>(count);
    used_ += count;
}

void OutputStream::patch(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (!ok_ || offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > position()) {
        return;
    }
    notePatch(offset, bytes);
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
