// What a connection still holds of what was written to it, so that a
// program drawing on a slow line can hold a frame back rather than queue
// it behind the last.
#pragma once

// Bytes written to fd and not yet taken from it: a terminal's output queue
// (a serial line's; a pseudo-terminal does not say), a socket's unsent and
// unread bytes, a pipe's content. 0 where fd cannot say.
int bytes_queued(int fd);
