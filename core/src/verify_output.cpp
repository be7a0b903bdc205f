// Reading a compilation back and comparing it, chunk by chunk, with the record of its writing.
#include "core/verify_output.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/uninitialized.h"
#include "core/crc32.h"
#include "core/fs/file_system.h"

namespace core {
namespace {

// Reads a finished compilation back and checks it against the CRCs and pieces noted while it was
// written. VerifyThrough walks both in equal chunks, comparing length and CRC, and on the first
// mismatch calls RemakeWritten to rebuild the intended bytes and find the exact offset. It then
// reads on, so that the CRC covers the whole output. Chunk sizes must agree because a chunk's
// index in the record is worked out from its offset in the file.
static_assert(fs::DiskReader::kChunk == static_cast<std::size_t>(WriteRecord::kChunkSize));

// The offset of the first byte where read and meant differ, within the chunk at start.
std::int64_t FirstDifference(std::span<const std::uint8_t> read,
                             std::span<const std::uint8_t> meant, std::int64_t start) {
    // Where one side is shorter only the common part is compared; if that is equal, the result is
    // the offset just past it.
    const std::size_t common = std::min(read.size(), meant.size());
    const auto [at, unused] = std::mismatch(read.begin(), read.begin() + common, meant.begin());
    return start + (at - read.begin());
}

}  // namespace

// Fills into with the bytes the record says belong at offset, and returns false when an input can
// no longer supply them. Pieces must be sorted by offset. Bytes that no piece covers are left
// untouched, so the caller has to check the result, as VerifyThrough does by CRC.
bool RemakeWritten(const WriteRecord& record, std::int64_t offset, std::span<std::uint8_t> into) {
    const std::int64_t end = offset + static_cast<std::int64_t>(into.size());
    // Finds the first piece starting after offset, then steps back to the one that may contain it.
    // With pieces at 0, 100 and 300, offset 150 finds 300 and steps back to 100.
    auto piece = std::upper_bound(
        record.pieces.begin(), record.pieces.end(), offset,
        [](std::int64_t at, const WrittenPiece& candidate) { return at < candidate.offset; });
    if (piece != record.pieces.begin()) {
        --piece;
    }
    std::shared_ptr<const std::string> openPath;
    fs::UniqueFile file;
    for (; piece != record.pieces.end() && piece->offset < end; ++piece) {
        const std::int64_t from = std::max(offset, piece->offset);
        const std::int64_t to = std::min(end, piece->offset + piece->length);
        // The piece stepped back to may end before offset, and a piece may be empty.
        if (from >= to) {
            continue;
        }
        std::uint8_t* target = into.data() + (from - offset);
        const auto count = static_cast<std::size_t>(to - from);
        // For offset 1000 and a piece at 900, from is 1000: the target is the start of into, and
        // reading begins 100 bytes into the piece.
        const std::int64_t within = from - piece->offset;
        switch (piece->source) {
            case WrittenPiece::Source::Fill:
                std::memset(target, piece->fill, count);
                break;
            case WrittenPiece::Source::Bytes:
                std::memcpy(target, piece->bytes.data() + within, count);
                break;
            case WrittenPiece::Source::File: {
                if (!piece->path) {
                    return false;
                }
                // Compares pointers, not text: neighbouring pieces that share one path object
                // reuse the open file. A failed open is remembered too and ends in the -1 below.
                if (openPath != piece->path) {
                    file = fs::OpenForReading(*piece->path);
                    openPath = piece->path;
                }
                std::error_code reason;
                // A read may return fewer bytes than asked for, so it repeats until the piece is
                // full. Getting 0 means the input is now too short.
                for (std::size_t got = 0; got < count;) {
                    const std::int64_t now = file
                                                 ? fs::ReadAt(file.get(), target + got, count - got,
                                                              piece->fileOffset + within +
                                                                  static_cast<std::int64_t>(got),
                                                              reason)
                                                 : -1;
                    if (now <= 0) {
                        return false;
                    }
                    got += static_cast<std::size_t>(now);
                }
                break;
            }
        }
    }
    return true;
}

namespace {

// The opener is called only once the record proves complete, so an incomplete one never touches
// the output.
template <typename OpenReader>
VerifyResult VerifyThrough(const WriteRecord& record, OpenReader&& open) {
    VerifyResult result;
    result.writtenCrc = WholeCrc(record);
    if (!record.complete) {
        result.outcome = VerifyResult::Outcome::NoRecord;
        return result;
    }
    auto reader = open(result.reason);
    if (!reader) {
        result.outcome = VerifyResult::Outcome::CannotRead;
        return result;
    }
    result.fromDisk = reader->fromDisk();
    result.lengthOnDisk = reader->length();
    // Going by the longer of the two makes both missing and surplus bytes show up as a difference.
    const std::int64_t longer = std::max(record.length, result.lengthOnDisk);
    std::unique_ptr<std::uint8_t[]> meant;
    for (std::int64_t start = 0; start < longer; start += WriteRecord::kChunkSize) {
        const auto chunk = reader->readAt(start, result.reason);
        if (!chunk) {
            // This replaces an earlier Differs, though firstDifference keeps its value.
            result.outcome = VerifyResult::Outcome::CannotRead;
            return result;
        }
        const std::uint32_t crc = Crc32(*chunk);
        result.readCrc =
            Crc32Combine(result.readCrc, crc, static_cast<std::int64_t>(chunk->size()));
        const std::size_t index = static_cast<std::size_t>(start / WriteRecord::kChunkSize);
        // With a record of two and a half chunks, the third chunk is meant to hold half a chunk,
        // and any later one nothing.
        const std::int64_t meantLength =
            std::clamp<std::int64_t>(record.length - start, 0, WriteRecord::kChunkSize);
        const bool same = static_cast<std::int64_t>(chunk->size()) == meantLength &&
                          index < record.chunkCrcs.size() && crc == record.chunkCrcs[index];
        // Past the first difference, chunks are read only for the combined CRC.
        if (same || result.firstDifference >= 0) {
            continue;
        }
        result.outcome = VerifyResult::Outcome::Differs;
        if (!meant) {
            meant = base::MakeUninitialized<std::uint8_t[]>(WriteRecord::kChunkSize);
        }
        const std::span<std::uint8_t> expected(meant.get(), static_cast<std::size_t>(meantLength));
        // The bytes made again are only as good as the inputs: unchanged, they have the CRC the
        // build took as it wrote them.
        result.exact = RemakeWritten(record, start, expected) &&
                       (meantLength == 0 || Crc32(expected) == record.chunkCrcs[index]);
        const std::int64_t found = FirstDifference(*chunk, expected, start);
        // If 700 bytes were read where 1000 were meant and all 700 agree, found is start + 700,
        // which is not inside the common part.
        const bool foundInCommon =
            found < start + static_cast<std::int64_t>(std::min(chunk->size(), expected.size()));
        if (!result.exact) {
            // The rebuilt bytes cannot be relied on, so only the chunk's start is reported.
            result.firstDifference = start;
        } else if (foundInCommon) {
            result.firstDifference = found;
        } else {
            // The same bytes as far as both go: one of them is shorter.
            result.firstDifference =
                start + static_cast<std::int64_t>(std::min(chunk->size(), expected.size()));
        }
    }
    return result;
}

}  // namespace

VerifyResult VerifyOutput(const std::string& path, const WriteRecord& record) {
    return VerifyThrough(
        record, [&](std::error_code& reason) { return fs::DiskReader::openFile(path, reason); });
}

VerifyResult VerifyOutput(const fs::ParkedFile& file, const WriteRecord& record) {
    return VerifyThrough(record, [&](std::error_code& reason) { return file.readBack(reason); });
}

}  // namespace core
