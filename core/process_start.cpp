// What every program does first: standard descriptors held open, file-size limits as errors.
#include "core/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace core {

void PrepareProcess() {
    // open() returns the lowest free number, so each call fills the lowest closed one in turn.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                close(opened);  // the number was taken meanwhile: nothing of ours to fill
            }
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace core
