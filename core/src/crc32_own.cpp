// CRC-32 by the project's own tables, where zlib is not there (the WebAssembly build).
#include "core/crc32.h"
#include "crc32_folding.h"
#include "crc32_table.h"

namespace core {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    if (const auto folded = FoldCrc32(bytes, crc)) {
        return TableCrc32(bytes.subspan(folded->done), folded->crc);
    }
    return TableCrc32(bytes, crc);
}

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondLength) {
    return TableCrc32Combine(first, second, secondLength);
}

}  // namespace core
