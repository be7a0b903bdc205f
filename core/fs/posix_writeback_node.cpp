// Early writeback in WebAssembly: on the real disk under Node (NODERAWFS) an fdatasync on Node's
// thread pool, while the program writes on; in memory (MEMFS) there is no disk to write to.
// Without it the whole output waits for the fsync before its rename, where Linux's
// sync_file_range has sent most of it on its way already. Its outcome is not waited for: the
// fsync before the rename is what tells whether the bytes reached the disk.
#include <emscripten.h>

#include "posix_fast_paths.h"

// A descriptor of NODERAWFS's has Node's own behind it (nfd); MEMFS's has none.
EM_JS(void, pellicor_start_node_writeback, (int fd), {
    var stream = FS.getStream(fd);
    if (stream && typeof stream.nfd == "number") {
        require("fs").fdatasync(stream.nfd, function(){});
    }
});

namespace core::fs::fast {

void StartWriteback(int fd, off_t /*offset*/, off_t /*length*/) {
    pellicor_start_node_writeback(fd);
}

}  // namespace core::fs::fast
