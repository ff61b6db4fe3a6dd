/*
 * Defines the one state object that the terminal backend's pieces share.
 */
#include "terminal_state.h"

TerminalState terminal;
