// Writing the blocks of a compilation.
#include "entry_writer.h"

#include <algorithm>
#include <optional>

#include "core/crc32.h"

namespace core {
namespace {

// Streams ROM files into an output stream as entries, each a header followed by the file's bytes
// and a zero pad. WriteEntry opens and measures the file, writes a provisional header from
// HeaderOf, lets CopyPadded stream the image, then patches the header at its remembered position
// with the length and marker the copy yielded. The order matters because those two values are
// settled only after the bytes have passed. WriteEmptyEntry needs no patch, since its size is
// fixed beforehand.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Less free buffer than this is handed to the file first, so small files share one write.
constexpr std::size_t kMinimumRead = std::size_t{64} << 10;

// Joining two CRCs costs about as much as taking the CRC of a few KiB once more (zlib's
// crc32_combine takes some 2,700 instructions, a game of 1 KiB some 200), so the whole file's
// CRC of a file this short is taken directly instead.
constexpr std::int64_t kTakenWholeUpTo = std::int64_t{4} << 10;

// The CRCs of a copy, taken as its bytes pass: of the bytes the checksum skips, when the whole
// file's CRC is asked for, and of those it covers. Each byte is read once; the whole file's CRC
// is the two joined, or, for a short file, taken directly as well.
struct CopyCrcs {
    std::uint32_t head = 0;    // of the bytes before kChecksumStart
    std::uint32_t rest = 0;    // of the bytes from kChecksumStart on: the checksum
    std::uint32_t direct = 0;  // of all the bytes, while no more than kTakenWholeUpTo

    void add(const std::uint8_t* bytes, std::size_t count, std::int64_t offset, bool withHead) {
        const auto skip = static_cast<std::size_t>(
            std::clamp<std::int64_t>(kChecksumStart - offset, 0, static_cast<std::int64_t>(count)));
        if (withHead && skip > 0) {
            head = Crc32({bytes, skip}, head);
        }
        rest = Crc32({bytes + skip, count - skip}, rest);
        if (withHead && offset + static_cast<std::int64_t>(count) <= kTakenWholeUpTo) {
            direct = Crc32({bytes, count}, direct);
        }
    }

    std::uint32_t whole(std::int64_t length) const {
        if (length <= kTakenWholeUpTo) {
            return direct;
        }
        return Crc32Combine(head, rest, std::max<std::int64_t>(length - kChecksumStart, 0));
    }
};

}  // namespace

EntryHeader HeaderOf(const BuildProfile& profile, const RomEntry& entry) {
    EntryHeader header;
    header.magic = profile.entryMagic;
    header.flags = static_cast<std::uint16_t>(entry.flags & 0xFFFF);
    header.followValue = entry.followValue;
    header.biosMarker = entry.checksum == 0 ? 1 : 0;
    header.title = CutTitle(entry.title);
    return header;
}

Copied CopyPadded(OutputStream& output, const fs::InputFile& input,
                  std::shared_ptr<const std::string> path, std::int64_t limit, bool checksum,
                  bool fileCrc) {
    Copied copied;
    output.readingFrom(std::move(path));
    CopyCrcs crcs;
    std::error_code reason;
    while (output.ok() && copied.bytes < limit) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(limit - copied.bytes, static_cast<std::int64_t>(kReadChunk)));
        const auto space = output.reserve(std::min(wanted, kMinimumRead));
        const std::size_t asked = std::min(wanted, space.size());
        const std::int64_t got = input.readAt(space.data(), asked, copied.bytes, reason);
        if (got <= 0) {
            break;  // the end, or a read error: the image ends there
        }
        const auto count = static_cast<std::size_t>(got);
        if (checksum || fileCrc) {
            crcs.add(space.data(), count, copied.bytes, fileCrc);
        }
        output.commit(count);
        copied.bytes += got;
        // A regular file reads short only at its end: one that ends where it was measured to end
        // needs no further read to say so.
        if (count < asked && copied.bytes == input.length()) {
            break;
        }
    }
    const std::size_t pad = static_cast<std::size_t>(-copied.bytes & 3);
    output.fill(0, pad);
    copied.padded = copied.bytes + static_cast<std::int64_t>(pad);
    copied.checksum = crcs.rest;
    copied.fileCrc = fileCrc ? crcs.whole(copied.bytes) : 0;
    return copied;
}

EntryOutcome WriteEntry(const BuildProfile& profile, const RomEntry& entry, OutputStream& output,
                        const EntryWriting& how) {
    EntryOutcome outcome;
    const auto path = std::make_shared<const std::string>(EntryPath(entry));
    std::optional<fs::InputFile> opened;
    if (!entry.file) {
        opened = fs::InputFile::openFile(*path, outcome.reason);
    }
    const fs::InputFile* file = entry.file ? entry.file.get() : opened ? &*opened : nullptr;
    outcome.lengthAtOpen = file ? file->length() : -1;
    if (file && !FitsEntry(outcome.lengthAtOpen)) {
        outcome.reason = std::make_error_code(std::errc::file_too_large);
    }
    if (file == nullptr || !FitsEntry(outcome.lengthAtOpen)) {
        return outcome;
    }
    outcome.written = true;
    if (how.record != nullptr) {
        how.record->add(how.index, *path);
    }
    EntryHeader header = HeaderOf(profile, entry);
    const std::int64_t headerOffset = output.position();
    output.write(EncodeEntryHeader(header));
    // The limit keeps the length within the header's field should the file grow meanwhile; an
    // exact copy only needs to see that it grew.
    const std::int64_t limit = how.exact ? outcome.lengthAtOpen + 1 : kMaxImageLength;
    outcome.copied = CopyPadded(output, *file, path, limit, how.checksum, how.fileCrc);
    if (!how.checksum) {
        outcome.copied.checksum = entry.checksum;
    }
    header.imageLength = static_cast<std::uint32_t>(outcome.copied.padded);
    header.biosMarker = outcome.copied.checksum == 0 ? 1 : 0;
    output.patch(headerOffset, EncodeEntryHeader(header));
    return outcome;
}

void WriteEmptyEntry(const BuildProfile& profile, OutputStream& output) {
    EntryHeader header;
    header.magic = profile.entryMagic;
    header.imageLength = static_cast<std::uint32_t>(kEmptySlotSize);
    header.title = std::string(kEmptySlotTitle);
    output.write(EncodeEntryHeader(header));
    output.fill(kEmptySlotByte, static_cast<std::size_t>(kEmptySlotSize));
}

}  // namespace core
