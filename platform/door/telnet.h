// Telnet on the caller's connection: its commands taken out of what the
// caller sends, a byte 255 sent doubled and a carriage return on its own
// as CR NUL. On a connection a board hands over (DOOR32.SYS comm type 2)
// the board has negotiated, and the door sends no command of its own; on
// a line of its own (--telnet) the door asks for character mode, answers
// only where an option's state changes (RFC 1143), and learns the window
// size. Pure: bytes in, bytes out.
#pragma once
#include <cstdint>
#include <string>

constexpr uint8_t TELNET_IAC = 255;

enum class TelnetOption : uint8_t { NO, YES, WANT_NO, WANT_YES };

struct TelnetReader {
    enum class State { DATA, COMMAND, OPTION, SUBNEGOTIATION, SUBNEGOTIATION_COMMAND } state = State::DATA;
    uint8_t verb = 0;  // the WILL, WONT, DO or DONT whose option follows
    // A line of its own: the door negotiates.
    bool negotiating = false;
    // Each option's state on the door's side and on the caller's.
    TelnetOption ours[256] = {}, theirs[256] = {};
    // The subnegotiation being read: its option and first bytes.
    uint8_t sub[8] = {};
    int sub_length = 0;
    // The window's size the caller's client told (NAWS); 0 while untold.
    int window_rows = 0, window_columns = 0;
};

// A line of its own: the door's own requests (WILL ECHO, WILL
// SUPPRESS-GO-AHEAD, DO NAWS) into out, and negotiation from now on.
void telnet_negotiate(TelnetReader& reader, std::string& out);
// Appends to data the caller's own bytes among the `length` that arrived,
// IAC IAC as one byte 255, every command and subnegotiation left out, also
// where one is split across arrivals; the door's answers, when it
// negotiates, go to replies.
void telnet_read(TelnetReader& reader, const uint8_t* bytes, int length, std::string& data,
                 std::string* replies = nullptr);
// The bytes as the connection carries them.
void telnet_escape(const std::string& bytes, std::string& out);
