// The terminal program and the door are two programs: twad hands a door
// run to twad-door by starting it from its own folder (a build tree, the
// Windows zip) or, installed, from the folder the door is installed in.
#pragma once

// Replaces this process with the program `name` from this program's own
// folder, or else from `installed_folder` (relative to that folder; null
// for none), with argv (on Windows, which replaces no process: runs it
// with this one's inherited handles and ends with its status); returns
// only when that fails.
void run_sibling(const char* name, const char* installed_folder, char** argv);
