// Early writeback in WebAssembly: on the real disk under Node (NODERAWFS) an fdatasync on Node's
// thread pool, while the program writes on; in memory (MEMFS) there is no disk to write to.
// Without it the whole output waits for the fsync before its rename, where Linux's
// sync_file_range has sent most of it on its way already. Its outcome is not waited for: the
// fsync before the rename is what tells whether the bytes reached the disk.
#include <emscripten.h>

#include "posix_fast_paths.h"

// A descriptor of NODERAWFS's has Node's own behind it (nfd); MEMFS's has none. The fdatasync
// goes through a descriptor of its own, opened by the file's name: a failure to write back is
// then still told to the fsync of the program's descriptor (Linux tells each open file once),
// and that descriptor is closed only once Node has no request left on it, so that its number is
// never taken by another file while a request for it waits. While the program runs on, Node
// answers no request: a file keeps its one extra descriptor until the program ends.
EM_JS(void, pellicor_start_node_writeback, (int fd), {
    var stream = typeof FS == "object" ? FS.getStream(fd) : null;
    if (!stream || typeof stream.nfd != "number" || !stream.path || typeof require != "function") {
        return;
    }
    var fs = require("fs");
    var own = stream.pellicorWriteback;
    if (!own || own.closed) {
        try {
            own = {fd : fs.openSync(stream.path, "r"), pending : 0, closed : false};
        } catch (e) {
            return;  // renamed or gone: the fsync does it all
        }
        stream.pellicorWriteback = own;
    }
    own.pending++;
    fs.fdatasync(
        own.fd, function() {
            if (--own.pending == 0) {
                own.closed = true;
                fs.closeSync(own.fd);
            }
        });
});

namespace core::fs::fast {

void StartWriteback(int fd, off_t /*offset*/, off_t /*length*/) {
    pellicor_start_node_writeback(fd);
}

}  // namespace core::fs::fast
