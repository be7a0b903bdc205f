// Writing the blocks of a compilation.
#include "entry_writer.h"

#include <algorithm>

namespace core {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Less free buffer than this is handed to the file first, so small files share one write.
constexpr std::size_t kMinimumRead = std::size_t{64} << 10;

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

std::int64_t CopyPadded(OutputStream& output, fs::UniqueFile input, std::int64_t limit) {
    std::int64_t copied = 0;
    if (std::fseek(input.get(), 0, SEEK_SET) == 0) {
        while (output.ok() && copied < limit) {
            const std::size_t wanted = static_cast<std::size_t>(
                std::min<std::int64_t>(limit - copied, static_cast<std::int64_t>(kReadChunk)));
            const auto space = output.reserve(std::min(wanted, kMinimumRead));
            const std::size_t got =
                std::fread(space.data(), 1, std::min(wanted, space.size()), input.get());
            if (got == 0) {
                break;
            }
            output.commit(got);
            copied += static_cast<std::int64_t>(got);
        }
    }
    input.reset();
    const std::size_t pad = static_cast<std::size_t>(-copied & 3);
    output.fill(0, pad);
    return copied + static_cast<std::int64_t>(pad);
}

bool WriteEntry(const BuildProfile& profile, const RomEntry& entry, OutputStream& output,
                bool record, std::size_t index, RomListKeys& romList) {
    const std::string path = EntryPath(entry);
    fs::UniqueFile file = fs::OpenForReading(path);
    if (!file || !FitsEntry(fs::LengthOf(file.get()))) {
        return false;
    }
    if (record) {
        romList.emplace_back(std::to_string(index), path);
    }
    EntryHeader header = HeaderOf(profile, entry);
    const std::int64_t headerOffset = output.position();
    output.write(EncodeEntryHeader(header));
    // The limit keeps the length within the header's field should the file grow meanwhile.
    header.imageLength =
        static_cast<std::uint32_t>(CopyPadded(output, std::move(file), kMaxImageLength));
    output.patch(headerOffset, EncodeEntryHeader(header));
    return true;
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
