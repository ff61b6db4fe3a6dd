// The door's start, as every system's door program makes it: the command
// line and the drop file read, what is wrong said on one line of standard
// error, and what the door knows of the caller's connection.
#pragma once
#include <string>

#include "door.h"
#include "door_options.h"
#include "drop_file.h"

// One line on standard error, "twad: " and why, and the status.
[[noreturn]] void refuse(const std::string& why, int status = 1);
// The options after --door; a usage error ends with status 2.
DoorOptions door_options_or_refuse(int argc, char** argv);
// What the drop file says (none: the defaults); one that cannot be read,
// or is no drop file, ends with status 1.
DoorSettings door_settings_of(const DoorOptions& options);
// The connection as the options and the drop file have it; window_rows:
// the rows of a terminal's own window (0: none), which win over the file's.
DoorConnection door_connection_of(const DoorOptions& options, const DoorSettings& settings, int window_rows);
