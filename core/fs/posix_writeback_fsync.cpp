// Early writeback where a POSIX system has no call for it (macOS, the BSDs, a Linux build of the
// portable layer): the bytes wait for fsync.
#include "posix_fast_paths.h"

namespace core::fs::fast {

void StartWriteback(int /*fd*/, off_t /*offset*/, off_t /*length*/) {}

}  // namespace core::fs::fast
