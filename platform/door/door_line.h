// The caller's connection as an operating system reaches it: the few things
// the door asks of it, one set for each system (posix_line.cpp,
// windows_line.cpp). All the rest of the door (door.cpp) is the same
// everywhere.
#pragma once
#include <cstddef>
#include <cstdint>

// The connection the door is to use: input and output (one socket for
// both where a board hands its caller's socket over), found to be a
// caller's connection.
void line_open(intptr_t input, intptr_t output);
// Sends all the bytes; a caller who is gone ends the run (line_hung_up).
void line_send(const char* bytes, size_t size);
// Up to `room` bytes the caller has sent, without waiting: 0 when nothing
// is there. `ready`: a wait has just said something came. A hang-up ends
// the run.
int line_receive(uint8_t* into, int room, bool ready);
// Waits up to wait_ns (-1: for ever) for the caller to send something (a
// hang-up among it); true when something came.
bool line_wait(int64_t wait_ns);
// Bytes the connection's own end still holds, where it can say; 0 where
// it cannot.
long line_queued();
// At the run's start: what ends a run from outside (signals, where there
// are any) ends it as a hang-up does.
void line_start();
// Raw mode where the connection is a terminal: keys one at a time, no
// echo, no signal keys; and back.
void line_keys_raw(bool on);
// The caller is gone: nothing more is sent, the run ends at once with
// status 0.
[[noreturn]] void line_hung_up();
// The run is over: the connection as it was found, and the status.
[[noreturn]] void line_exit(uint8_t status);
