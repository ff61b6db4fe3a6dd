// Telnet on a connection a board hands over (DOOR32.SYS comm type 2): its
// commands taken out of what the caller sends, and a byte 255 sent doubled.
// Pure: bytes in, bytes out.
#pragma once
#include <cstdint>
#include <string>

struct TelnetReader {
    enum class State { DATA, COMMAND, OPTION, SUBNEGOTIATION, SUBNEGOTIATION_COMMAND } state = State::DATA;
};

constexpr uint8_t TELNET_IAC = 255;

// Appends to data the caller's own bytes among the `length` that arrived,
// IAC IAC as one byte 255, every command and subnegotiation left out, also
// where one is split across arrivals.
void telnet_read(TelnetReader& reader, const uint8_t* bytes, int length, std::string& data);
// The bytes as the connection carries them: each 255 doubled.
void telnet_escape(const std::string& bytes, std::string& out);
