#include "posix_output_queue.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

namespace {

// A pseudo-terminal's output queue always reads empty: its reader takes
// everything at once, whatever relay it hands it on to.
bool is_pseudo_terminal(const struct stat& status) {
#if defined(__linux__)
    unsigned kind = major(status.st_rdev);
    return kind >= 136 && kind <= 143;  // the Unix 98 pseudo-terminals' devices
#else
    (void)status;
    return false;
#endif
}

}  // namespace

unsigned long queue_query_of(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return 0;
    if (S_ISFIFO(status.st_mode)) return FIONREAD;
    if (S_ISCHR(status.st_mode) && is_pseudo_terminal(status)) return 0;
    if (S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode)) return TIOCOUTQ;
    return 0;
}

int bytes_queued(int fd, unsigned long query) {
    int queued = 0;
    if (query == 0 || ioctl(fd, query, &queued) != 0) return 0;
    return queued;
}
