/*
 * Turns twad's arguments into one request and acts on it. take_command_line has request_of
 * classify them, then answer_request prints help, the version or an error and gives the exit
 * status. A negative status means nothing was printed: the caller runs the advertisement, unless
 * the request is for the door, which goes to the sibling program. An argument quoted in an error
 * passes through show_argument, which escapes control bytes.
 */
#include "options.h"

// Where an installed twad finds the door, from its own folder (the
// build's relative path from the programs' folder to the door's).
#ifndef TWAD_DOOR_FOLDER
#define TWAD_DOOR_FOLDER nullptr
#endif

#include "../common/sibling_program.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

const char USAGE[] =
    "Usage: twad [--help] [--version]\n"
    "       twad --door [--telnet] [--idle MINUTES] [-H HANDLE] [DROPFILE]\n"
    "Shows the animated advertisement of the Thistlewickharbor bulletin board in\n"
    "this terminal: the board's name in block letters, a message scrolling across\n"
    "the screen until you press Escape (no other key ends it), and a closing that\n"
    "leaves the credits on the screen. With standard input redirected, each key\n"
    "check reads one byte of it; byte 27 is Escape and its end ends the program.\n"
    "TWAD.COM is the same advertisement for DOS.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --door     show it to a board's caller, as a door: the caller's connection\n"
    "             is standard input and output, or the one a DOOR32.SYS drop\n"
    "             file names (DOOR.SYS is read too); code page 437 and ANSI.SYS\n"
    "             colour (plain text where the drop file says ASCII), paced by\n"
    "             the caller's terminal, ended by Escape, a hang-up, the\n"
    "             caller's time or idling\n"
    "  --telnet   with --door, on a telnet line of its own: negotiate character\n"
    "             mode and the window's size\n"
    "  --idle MINUTES\n"
    "             with --door, end a caller's marquee after this long with no\n"
    "             key (5; 0 for never)\n"
    "  -H HANDLE, -SOCKET HANDLE\n"
    "             with --door, the caller's socket, as the board hands it down\n"
    "\n"
    "Exit status: 0 after a run; 1 after a failure report (on standard error\n"
    "where it is not on the screen), with no terminal to draw on, or for a bad\n"
    "drop file or no connection; 2 for an unknown option.\n";

namespace {

// The length of the UTF-8 character at text that is U+00A0 or above, or 0.
int printable_utf8_length(const unsigned char* text) {
    // The lead byte gives the length. Continuation bytes (0x80 to 0xBF) cannot start a character,
    // and 0xC0 and 0xC1 could only encode ASCII in overlong form, so both give 0.
    int length = text[0] >= 0xF0 ? 4 : text[0] >= 0xE0 ? 3 : text[0] >= 0xC2 ? 2 : 0;
    if (length == 0 || text[0] > 0xF4) return 0;
    // Keeps the lead byte's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
    uint32_t value = text[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // The string's closing zero fails this test too, so a character cut short at the end is
        // never read past.
        if ((text[i] & 0xC0) != 0x80) return 0;
        value = value << 6 | (text[i] & 0x3F);
    }
    // Indexed by length, this rejects overlong forms. Two bytes start at 0xA0, not 0x80, to keep
    // out the C1 controls: C2 9B decodes to 0x9B and is refused.
    static constexpr uint32_t SMALLEST[5] = {0, 0, 0xA0, 0x800, 0x10000};
    bool valid = value >= SMALLEST[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    return valid ? length : 0;
}

}  // namespace

void show_argument(const char* argument, void (*put)(const char* bytes, size_t length, void* context), void* context) {
    static const char DIGITS[] = "0123456789abcdef";
    const unsigned char* text = reinterpret_cast<const unsigned char*>(argument);
    while (*text != 0) {
        if (*text >= 0x20 && *text < 0x7F) {
            put(reinterpret_cast<const char*>(text++), 1, context);
        } else if (int length = printable_utf8_length(text)) {
            put(reinterpret_cast<const char*>(text), size_t(length), context);
            text += length;
        } else {
            // Byte 0x1B becomes the four characters \x1b, with no closing zero. Only one byte is
            // consumed, so the next may still start a valid character.
            const char escaped[4] = {'\\', 'x', DIGITS[*text >> 4], DIGITS[*text & 15]};
            put(escaped, 4, context);
            ++text;
        }
    }
}

// The first argument other than "--" decides. *bad is set only for the two bad requests, *door_at
// only for DOOR.
Request request_of(int argc, const char* const* argv, const char** bad, int* door_at) {
    bool options_over = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!options_over && std::strcmp(argument, "--") == 0) {
            options_over = true;
            continue;
        }
        // An empty argument counts as an operand, while a lone "-" falls through to a bad option.
        if (options_over || argument[0] != '-') {
            *bad = argument;
            return Request::BAD_OPERAND;
        }
        if (std::strcmp(argument, "--help") == 0) return Request::HELP;
        if (std::strcmp(argument, "--version") == 0) return Request::VERSION;
        if (std::strcmp(argument, "--door") == 0) {
            if (door_at != nullptr) *door_at = i;
            // Later arguments stay unexamined, so "--door --help" leaves --help to the door.
            return Request::DOOR;
        }
        *bad = argument;
        return Request::BAD_OPTION;
    }
    return Request::RUN;
}

int answer_request(Request request, const char* bad, const char* version) {
    if (request == Request::BAD_OPTION || request == Request::BAD_OPERAND) {
        // Without a string of the library's, which twad.exe need not carry.
        std::fputs(request == Request::BAD_OPTION ? "twad: unknown option '" : "twad: unexpected argument '", stderr);
        show_argument(
            bad, [](const char* bytes, size_t length, void*) { std::fwrite(bytes, 1, length, stderr); }, nullptr);
        std::fputs("'; try 'twad --help'\n", stderr);
        return 2;
    }
    if (request != Request::HELP && request != Request::VERSION) return -1;
    // fputs alone: a printf would bring its whole formatter into twad.exe.
    bool written = request == Request::HELP
                       ? std::fputs(USAGE, stdout) >= 0
                       : std::fputs("twad ", stdout) >= 0 && std::fputs(version, stdout) >= 0 &&
                             std::fputs("\nFree software under the BSD Zero Clause License (0BSD); no warranty.\n",
                                        stdout) >= 0;
    // Output may sit in the stdio buffer until the flush, so a full disk may show only here.
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("twad: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

int take_command_line(int argc, char** argv, const char* version) {
    const char* bad = nullptr;
    int door_at = 0;
    Request request = request_of(argc, argv, &bad, &door_at);
    int status = answer_request(request, bad, version);
    if (status >= 0 || request != Request::DOOR) return status;
    // The door is a program of its own, with the arguments after --door.
    argv[door_at] = argv[0];
    // For "twad --door --idle 5", door_at is 1 and the door receives "twad --idle 5"; the null
    // that ends argv ends this list too.
    run_sibling("twad-door", TWAD_DOOR_FOLDER, argv + door_at);
    std::fputs("twad: cannot start the door: no twad-door program beside twad\n", stderr);
    return 1;
}
