// The terminal program and the door are two programs side by side: each
// hands a run to the other (a door run asked of twad, a local caller of the
// door) by starting it from the folder it runs from itself.
#pragma once

// Replaces this process with the program `name` from this program's own
// folder, with argv (on Windows, which replaces no process: runs it with
// this one's inherited handles and ends with its status); returns only when
// that fails.
void run_sibling(const char* name, char** argv);
