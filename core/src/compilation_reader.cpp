// Reading a compilation back: where its entries start, then each block in file order.
#include "core/compilation_reader.h"

#include <algorithm>
#include <cstring>

#include "byte_window.h"
#include "chain_search.h"
#include "core/fs/file_system.h"

namespace core {
namespace {

// Where the entries start when the emulator image's length is known: right behind it, or
// behind a splash there. A file that is only these holds no entry, so it is no compilation.
SearchOutcome EntriesBehind(ByteWindow& walk, const Magic& magic, std::int64_t emulatorLength,
                            std::int64_t length) {
    SearchOutcome outcome;
    // The start right behind the emulator image is tried first, so it wins if both starts chain to
    // the end.
    for (const std::int64_t start : {emulatorLength, emulatorLength + kSplashSize}) {
        // FollowChain reports AtFileEnd for a start equal to length without looking at a single
        // header, so that start has to be passed over here or a file without entries would be
        // accepted.
        if (start < 0 || start >= length) {
            continue;
        }
        const ChainEnd end = FollowChain(walk, magic, start, length);
        // A window that failed once stays failed, so trying the second start would only hide the
        // read error behind NotAtEmulatorEnd.
        if (end == ChainEnd::ReadFailed) {
            outcome.problem = walk.changed() ? ReadProblem::Changed : ReadProblem::CannotRead;
            return outcome;
        }
        if (end == ChainEnd::AtFileEnd) {
            outcome.firstEntry = start;
            return outcome;
        }
    }
    outcome.problem = ReadProblem::NotAtEmulatorEnd;
    return outcome;
}

// The blocks before the first entry, split only as far as the emulator length allows.
bool SendLeadingBlocks(std::int64_t firstEntry, std::optional<std::int64_t> emulatorLength,
                       const BlockSink& sink) {
    // An empty stretch counts as sent, which keeps empty blocks from the sink and lets the &&
    // below go on; false means that the sink wants no more.
    const auto send = [&](std::int64_t offset, std::int64_t size, BlockKind kind) {
        return size <= 0 || sink(Block{offset, size, kind, {}});
    };
    if (emulatorLength && *emulatorLength == firstEntry) {
        return send(0, firstEntry, BlockKind::EmulatorImage);
    }
    if (emulatorLength && *emulatorLength + kSplashSize == firstEntry) {
        return send(0, *emulatorLength, BlockKind::EmulatorImage) &&
               send(*emulatorLength, kSplashSize, BlockKind::Splash);
    }
    // Reached only without an emulator length: with one, EntriesBehind accepts no other start than
    // the two handled above.
    return send(0, firstEntry, BlockKind::LeadingBlock);
}

}  // namespace

// Judged by the header alone. Whatever misses one of the conditions is a Game, for example a
// marker of 1 with a title, or the empty slot's title over an image of another length.
BlockKind EntryKind(const EntryHeader& header) {
    if (header.biosMarker == 1 && header.title.empty()) {
        return BlockKind::Bios;
    }
    if (header.biosMarker == 0 && header.title == kEmptySlotTitle &&
        header.imageLength == kEmptySlotSize) {
        return BlockKind::EmptySlot;
    }
    return BlockKind::Game;
}

// The lambda copies the span, not the bytes, so the bytes must outlive the source.
CompilationSource SourceOf(std::span<const std::uint8_t> bytes) {
    CompilationSource source;
    source.length = static_cast<std::int64_t>(bytes.size());
    source.readAt = [bytes](std::span<std::uint8_t> into, std::int64_t offset, std::error_code&) {
        if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size())) {
            return std::int64_t{0};
        }
        // The offset is below the size here, so the subtraction cannot wrap: of 100 bytes, a read
        // of 64 at offset 80 gets 20.
        const std::size_t count =
            std::min(into.size(), bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(into.data(), bytes.data() + offset, count);
        return static_cast<std::int64_t>(count);
    };
    return source;
}

// The source borrows the file, which must stay open as long as the source is read.
CompilationSource SourceOf(std::FILE* file, std::int64_t length) {
    CompilationSource source;
    source.length = length;
    source.readAt = [file](std::span<std::uint8_t> into, std::int64_t offset,
                           std::error_code& reason) {
        return fs::ReadAt(file, into.data(), into.size(), offset, reason);
    };
    return source;
}

// Works in two passes: the first finds and checks the whole chain, the second decodes each header
// and hands out blocks in file order. A problem in the second pass comes after blocks have already
// gone to the sink, so callers must look at the result before relying on them.
ReadResult ReadCompilation(const CompilationSource& source, const ReadRequest& request,
                           const BlockSink& sink, const ReadLimits& limits) {
    ReadResult result;
    result.length = source.length;
    // Two windows, so that jumping from header to header does not throw away the chunk being
    // swept. With a known emulator length, scan reads nothing.
    ByteWindow scan(source, limits.scanChunk);
    ByteWindow walk(source, limits.headerChunk);
    const SearchOutcome found =
        request.emulatorLength
            ? EntriesBehind(walk, request.magic, *request.emulatorLength, source.length)
            : FindFirstEntry(scan, walk, request.magic, source.length, limits);
    // Every return goes through here, since the byte counts are only final at that moment.
    const auto finish = [&](ReadProblem problem) {
        result.problem = problem;
        result.reason = problem == ReadProblem::CannotRead
                            ? (scan.reason() ? scan.reason() : walk.reason())
                            : std::error_code();
        result.bytesRead = scan.bytesRead() + walk.bytesRead();
        return result;
    };
    if (!found.firstEntry) {
        return finish(found.problem);
    }
    result.firstEntry = *found.firstEntry;
    if (!SendLeadingBlocks(result.firstEntry, request.emulatorLength, sink)) {
        return finish(ReadProblem::Stopped);
    }
    // The chain was followed to the end already; its headers are read again one by one, so that
    // no more than one of them is held, and a file changed meanwhile is caught.
    for (std::int64_t at = result.firstEntry; at < source.length;) {
        const auto bytes = walk.from(at, kEntryHeaderSize);
        const auto image = EntryImageLength(bytes, request.magic, at, source.length);
        // Asked before image is looked at: a failed read gives an empty span, hence no image, and
        // would pass for a changed file.
        if (!walk.ok()) {
            return finish(walk.changed() ? ReadProblem::Changed : ReadProblem::CannotRead);
        }
        // An image length implies that a whole header is held, which first() needs; without one,
        // it is not called.
        auto header = image ? DecodeEntryHeader(bytes.first<kEntryHeaderSize>()) : std::nullopt;
        if (!header) {
            return finish(ReadProblem::Changed);
        }
        // At least 64, so the loop moves on, and never past the end, as EntryImageLength refuses
        // an image that does not fit. An image of 1000 bytes puts the next header 1064 further.
        const std::int64_t length = static_cast<std::int64_t>(kEntryHeaderSize) + *image;
        const BlockKind kind = EntryKind(*header);
        // Counted before the sink is asked, so an entry at which it stops is included. The kind is
        // taken above because the header is moved from below.
        ++result.entries;
        if (!sink(Block{at, length, kind, std::move(*header)})) {
            return finish(ReadProblem::Stopped);
        }
        at += length;
    }
    return finish(ReadProblem::None);
}

ReadResult ReadCompilationFile(const std::string& path, const ReadRequest& request,
                               const BlockSink& sink, const ReadLimits& limits) {
    std::error_code reason;
    const fs::UniqueFile file = fs::OpenForReading(path, reason);
    // A file that did not open and one that cannot be measured both end up as a negative length.
    const std::int64_t length = file ? fs::LengthOf(file.get()) : -1;
    if (length < 0) {
        ReadResult result;
        result.problem = ReadProblem::CannotOpen;
        // LengthOf hands back no reason of its own, so io_error stands in when opening left none.
        result.reason = reason ? reason : std::make_error_code(std::errc::io_error);
        return result;
    }
    return ReadCompilation(SourceOf(file.get(), length), request, sink, limits);
}

}  // namespace core
