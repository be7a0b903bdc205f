// What a build wrote, kept so that the file can be read back and compared: the CRC-32 of each
// stretch of the file, and where each of its bytes came from, so that the first byte that
// differs can be found again without holding the file in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {

// One stretch of the output, as the build produced it.
struct WrittenPiece {
    enum class Source {
        File,   // bytes of the file at path, from fileOffset on
        Fill,   // one byte value, repeated
        Bytes,  // bytes held here: a header, 64 bytes
    };
    std::int64_t offset = 0;
    std::int64_t length = 0;
    Source source = Source::Fill;
    std::shared_ptr<const std::string> path{};  // File
    std::int64_t fileOffset = 0;                // File
    std::uint8_t fill = 0;                      // Fill
    std::vector<std::uint8_t> bytes{};          // Bytes
};

struct WriteRecord {
    // The stretch each CRC covers; a multiple of any sector, so that a reader that bypasses the
    // system's cache can read one stretch at a time.
    static constexpr std::int64_t kChunkSize = std::int64_t{1} << 20;

    std::int64_t length = 0;               // bytes written
    std::vector<std::uint32_t> chunkCrcs;  // chunk i covers [i * kChunkSize, its end or length)
    std::vector<WrittenPiece> pieces;      // in file order, each directly behind the one before
    // False when the record cannot be trusted to say what was meant to be written (a change it
    // was not told the former bytes of); a file is then not compared against it.
    bool complete = true;
};

// The CRC-32 of all bytes written, from the CRC of each chunk.
std::uint32_t WholeCrc(const WriteRecord& record);

}  // namespace core
