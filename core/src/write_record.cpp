// The record of what a build wrote.
#include "core/write_record.h"

#include <algorithm>

#include "core/crc32.h"

namespace core {

// Joins the chunk CRCs in order into one for the whole output, without its bytes. The last chunk
// counts only its real length: 10 bytes, say, not kChunkSize.
std::uint32_t WholeCrc(const WriteRecord& record) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < record.chunkCrcs.size(); ++i) {
        const std::int64_t start = static_cast<std::int64_t>(i) * WriteRecord::kChunkSize;
        crc = Crc32Combine(crc, record.chunkCrcs[i],
                           std::min(WriteRecord::kChunkSize, record.length - start));
    }
    return crc;
}

}  // namespace core
