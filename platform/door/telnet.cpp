#include "telnet.h"

namespace {

constexpr uint8_t SE = 240, SB = 250, WILL = 251, DONT = 254;

}  // namespace

void telnet_read(TelnetReader& reader, const uint8_t* bytes, int length, std::string& data) {
    using State = TelnetReader::State;
    for (int i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        switch (reader.state) {
            case State::DATA:
                if (byte == TELNET_IAC) {
                    reader.state = State::COMMAND;
                } else {
                    data += char(byte);
                }
                break;
            case State::COMMAND:
                if (byte == TELNET_IAC) {
                    data += char(TELNET_IAC);
                    reader.state = State::DATA;
                } else if (byte == SB) {
                    reader.state = State::SUBNEGOTIATION;
                } else if (byte >= WILL && byte <= DONT) {
                    reader.state = State::OPTION;  // the option's byte follows
                } else {
                    reader.state = State::DATA;  // a two-byte command
                }
                break;
            case State::OPTION:
                reader.state = State::DATA;
                break;
            case State::SUBNEGOTIATION:
                if (byte == TELNET_IAC) reader.state = State::SUBNEGOTIATION_COMMAND;
                break;
            case State::SUBNEGOTIATION_COMMAND:
                // IAC SE ends it; IAC IAC is a 255 inside it.
                reader.state = byte == SE ? State::DATA : State::SUBNEGOTIATION;
                break;
        }
    }
}

void telnet_escape(const std::string& bytes, std::string& out) {
    for (char c : bytes) {
        out += c;
        if (uint8_t(c) == TELNET_IAC) out += c;
    }
}
