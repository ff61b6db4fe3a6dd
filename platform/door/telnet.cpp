#include "telnet.h"

namespace {

constexpr uint8_t SE = 240, SB = 250, WILL = 251, WONT = 252, DO = 253, DONT = 254;
constexpr uint8_t BINARY = 0, ECHO = 1, SUPPRESS_GO_AHEAD = 3, NAWS = 31;

// What the door does on its side: echo (it echoes nothing, so the client
// does not either), no go-aheads, binary.
bool ours_allowed(uint8_t option) { return option == ECHO || option == SUPPRESS_GO_AHEAD || option == BINARY; }
// What it lets the caller's client do: tell its window size, no
// go-aheads, binary.
bool theirs_allowed(uint8_t option) { return option == NAWS || option == SUPPRESS_GO_AHEAD || option == BINARY; }

void command(std::string& out, uint8_t verb, uint8_t option) {
    out += char(TELNET_IAC);
    out += char(verb);
    out += char(option);
}

// RFC 1143 without its queue: a request the other side makes is answered
// only when it changes the option's state, and an answer to the door's own
// request is taken without a word.
void negotiate(TelnetReader& reader, uint8_t verb, uint8_t option, std::string& out) {
    bool about_ours = verb == DO || verb == DONT;
    bool enable = verb == WILL || verb == DO;
    TelnetOption& state = about_ours ? reader.ours[option] : reader.theirs[option];
    bool allowed = about_ours ? ours_allowed(option) : theirs_allowed(option);
    uint8_t yes = about_ours ? WILL : DO, no = about_ours ? WONT : DONT;
    switch (state) {
        case TelnetOption::NO:
            if (!enable) break;
            if (allowed) {
                state = TelnetOption::YES;
                command(out, yes, option);
            } else {
                command(out, no, option);
            }
            break;
        case TelnetOption::YES:
            if (enable) break;
            state = TelnetOption::NO;
            command(out, no, option);
            break;
        case TelnetOption::WANT_NO:
            state = TelnetOption::NO;  // agreed, or refused after all: off either way
            break;
        case TelnetOption::WANT_YES:
            state = enable ? TelnetOption::YES : TelnetOption::NO;
            break;
    }
}

// A finished subnegotiation: the window's size, when it is one.
void subnegotiated(TelnetReader& reader) {
    if (reader.sub_length >= 5 && reader.sub[0] == NAWS) {
        reader.window_columns = reader.sub[1] << 8 | reader.sub[2];
        reader.window_rows = reader.sub[3] << 8 | reader.sub[4];
    }
    reader.sub_length = 0;
}

void keep_sub_byte(TelnetReader& reader, uint8_t byte) {
    if (reader.sub_length < int(sizeof reader.sub)) reader.sub[reader.sub_length++] = byte;
}

}  // namespace

void telnet_negotiate(TelnetReader& reader, std::string& out) {
    reader.negotiating = true;
    reader.ours[ECHO] = reader.ours[SUPPRESS_GO_AHEAD] = TelnetOption::WANT_YES;
    reader.theirs[NAWS] = TelnetOption::WANT_YES;
    command(out, WILL, ECHO);
    command(out, WILL, SUPPRESS_GO_AHEAD);
    command(out, DO, NAWS);
}

void telnet_read(TelnetReader& reader, const uint8_t* bytes, int length, std::string& data, std::string* replies) {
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
                    reader.sub_length = 0;
                    reader.state = State::SUBNEGOTIATION;
                } else if (byte >= WILL && byte <= DONT) {
                    reader.verb = byte;
                    reader.state = State::OPTION;  // the option's byte follows
                } else {
                    reader.state = State::DATA;  // a two-byte command
                }
                break;
            case State::OPTION:
                if (reader.negotiating && replies != nullptr) negotiate(reader, reader.verb, byte, *replies);
                reader.state = State::DATA;
                break;
            case State::SUBNEGOTIATION:
                if (byte == TELNET_IAC) {
                    reader.state = State::SUBNEGOTIATION_COMMAND;
                } else {
                    keep_sub_byte(reader, byte);
                }
                break;
            case State::SUBNEGOTIATION_COMMAND:
                // IAC SE ends it; IAC IAC is a 255 inside it.
                if (byte == SE) {
                    subnegotiated(reader);
                    reader.state = State::DATA;
                } else {
                    keep_sub_byte(reader, byte);
                    reader.state = State::SUBNEGOTIATION;
                }
                break;
        }
    }
}

void telnet_escape(const std::string& bytes, std::string& out) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        out += c;
        if (uint8_t(c) == TELNET_IAC) out += c;
        // A carriage return on its own goes as CR NUL.
        if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) out += '\0';
    }
}
