// Whether twad.exe runs in a console made for it alone, whose window closes
// the moment it ends: then it holds the credits until a key is pressed.
#pragma once

// `attached`: the processes attached to the console (GetConsoleProcessList),
// this one included; 0 when that could not be asked. `window_shown`: the
// console has a window and it is visible (GetConsoleWindow,
// IsWindowVisible). From cmd or PowerShell the shell is attached too; a
// console whose window is hidden or missing (a terminal's pseudo-console,
// wine's console on a terminal, which gives a hidden window) shows its
// text somewhere that outlives the program.
inline bool holds_the_end(unsigned long attached, bool window_shown) { return attached == 1 && window_shown; }
