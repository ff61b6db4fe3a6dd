/*
 * Clears the flags in a copy, so found still holds the settings to restore.
 */
#include "posix_raw_mode.h"

termios raw_settings_of(const termios& found, bool output_as_is) {
    termios raw = found;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    if (output_as_is) raw.c_oflag &= ~tcflag_t(OPOST);
    // With both zero, read returns 0 at once when no key waits.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}
