// What a connection still holds of what was written to it, so that a
// program drawing on a slow line can hold a frame back rather than queue
// it behind the last.
#pragma once

// How fd is asked, found once: a terminal's output queue (a serial line's;
// a pseudo-terminal's always reads empty, so it is not asked) or a
// socket's unsent and unread bytes by TIOCOUTQ, which is also SIOCOUTQ; a
// pipe's content by FIONREAD, from either end. 0 where fd cannot say.
unsigned long queue_query_of(int fd);
// Bytes written to fd and not yet taken from it, asked as queue_query_of
// said; 0 where it cannot say.
int bytes_queued(int fd, unsigned long query);
