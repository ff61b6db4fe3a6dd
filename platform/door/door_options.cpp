/*
 * Reads the arguments in one pass from left to right, and stops at the first one it cannot take. A
 * number is stored only once it has been accepted, so a refused value leaves the default standing.
 * No string is copied: drop_file and unknown point into argv, which must outlive the options.
 */
#include "door_options.h"

#include <cstring>

namespace {

// Digits alone, at most `most_digits` of them.
bool number_of(const char* text, size_t most_digits, long* number) {
    // The length is checked before the sum, so nine digits, 999999999 at most, cannot overflow a
    // 32-bit long. Without the empty check, "" would read as 0.
    if (*text == 0 || std::strlen(text) > most_digits) return false;
    long value = 0;
    for (const char* c = text; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
    }
    *number = value;
    return true;
}

bool minutes_of(const char* text, long* minutes) {
    long value;
    if (!number_of(text, 5, &value) || value > MOST_IDLE_MINUTES) return false;
    *minutes = value;
    return true;
}

// A handle: up to what a 32-bit count holds.
bool handle_of(const char* text, long* handle) { return number_of(text, 9, handle); }

}  // namespace

bool door_options_of(int argc, const char* const* argv, DoorOptions* options, std::string* why) {
    *options = DoorOptions{};
    bool options_over = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!options_over && std::strcmp(argument, "--") == 0) {
            // From here on even a name that starts with a dash is taken as the drop file.
            options_over = true;
        } else if (!options_over && std::strcmp(argument, "--telnet") == 0) {
            options->telnet = true;
        } else if (!options_over && std::strcmp(argument, "--idle") == 0) {
            if (i + 1 == argc || !minutes_of(argv[i + 1], &options->idle_minutes)) {
                *why = "--idle takes the minutes a caller may type nothing, 0 to 1440";
                return false;
            }
            ++i;
        } else if (!options_over && (std::strcmp(argument, "-H") == 0 || std::strcmp(argument, "-SOCKET") == 0)) {
            if (i + 1 == argc || !handle_of(argv[i + 1], &options->handle)) {
                *why = std::string(argument) + " takes the caller's socket handle, a number";
                return false;
            }
            ++i;
        } else if (!options_over && argument[0] == '-' && argument[1] != 0) {
            *why = "unknown option";
            // Set for this error alone, so the caller can tell it from the others and quote the
            // argument.
            options->unknown = argument;
            return false;
        } else if (options->drop_file != nullptr) {
            *why = "--door takes one drop file at most";
            return false;
        } else {
            // A lone "-" also ends up here, as a file name.
            options->drop_file = argument;
        }
    }
    return true;
}
