#include "posix_output_queue.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

int bytes_queued(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return 0;
    // TIOCOUTQ is also a socket's SIOCOUTQ; a pipe counts what it holds
    // from either end.
    unsigned long request = S_ISFIFO(status.st_mode) ? FIONREAD : TIOCOUTQ;
    int queued = 0;
    if (ioctl(fd, request, &queued) != 0) return 0;
    return queued;
}
