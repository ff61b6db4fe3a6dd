/*
 * Looks up a single terminfo flag and frees the loaded entry again.
 */
#include "terminfo.h"

#include <curses.h>
#include <term.h>

bool erases_in_background_colour(const char* term, int fd) {
    if (term == nullptr || *term == '\0') return false;
    int error = 0;
    // Given an error pointer, setupterm returns on failure; with null it would print a message and
    // exit.
    if (setupterm(term, fd, &error) != OK) return false;
    bool bce = tigetflag(const_cast<char*>("bce")) > 0;
    del_curterm(cur_term);
    return bce;
}
