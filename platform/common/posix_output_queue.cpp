/*
 * Chooses an ioctl request by the kind of file and counts with it; a failure in either step reads
 * as an empty queue.
 */
#include "posix_output_queue.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

unsigned long queue_query_of(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return 0;
    if (S_ISFIFO(status.st_mode)) return FIONREAD;
    if (S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode)) return TIOCOUTQ;
    return 0;
}

int bytes_queued(int fd, unsigned long query) {
    int queued = 0;
    if (query == 0 || ioctl(fd, query, &queued) != 0) return 0;
    return queued;
}
