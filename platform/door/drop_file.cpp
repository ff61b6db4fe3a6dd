#include "drop_file.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    for (std::string& l : lines) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.pop_back();
        size_t first = l.find_first_not_of(" \t");
        l = first == std::string::npos ? "" : l.substr(first);
    }
    return lines;
}

// A whole decimal number from 0 to `most`.
bool number_of(const std::string& text, long most, long* value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return *value <= most;
}

// The same, or a minus sign before one (boards write -1 for "none").
bool signed_number_of(const std::string& text, long most, long* value) {
    if (text.empty() || text[0] != '-') return number_of(text, most, value);
    if (!number_of(text.substr(1), most, value)) return false;
    *value = -*value;
    return true;
}

// Minutes left as a drop file gives them, made sane.
long minutes_of(long minutes) { return minutes < 0 || minutes > MOST_MINUTES ? -1 : minutes; }

// A line's speed: a number, maybe with words after it ("2400 BAUD", "38400
// ,N,8,1"); 0 when there is none.
long speed_of(const std::string& line) {
    size_t digits = 0;
    while (digits < line.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    return digits == 0 ? 0 : std::strtol(line.substr(0, digits).c_str(), nullptr, 10);
}

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// DOOR.SYS opens with the port the caller is on: COM0: (local) to COMn:.
bool is_port(const std::string& line) {
    std::string port = upper(line);
    if (port.size() < 4 || port.compare(0, 3, "COM") != 0) return false;
    size_t end = port.back() == ':' ? port.size() - 1 : port.size();
    long number;
    return number_of(port.substr(3, end - 3), 255, &number);
}

// DOOR.SYS: line 2 the speed, line 19 the minutes left, line 20 GR (ANSI)
// or NG (none), line 21 the screen length. The connection is standard
// input and output.
bool parse_door_sys(const std::vector<std::string>& lines, DoorSettings* settings, std::string* why) {
    if (lines.size() < 21) {
        *why = "a DOOR.SYS of " + std::to_string(lines.size()) + " lines, not at least 21";
        return false;
    }
    long minutes, rows;
    if (!number_of(lines[18], 100000, &minutes)) {
        *why = "line 19 (minutes left) is not a number";
        return false;
    }
    std::string graphics = upper(lines[19]);
    if (graphics != "GR" && graphics != "NG" && graphics != "7E" && graphics != "RIP") {
        *why = "line 20 (graphics) is not GR, NG, 7E or RIP";
        return false;
    }
    if (!number_of(lines[20], 1000, &rows)) {
        *why = "line 21 (screen length) is not a number";
        return false;
    }
    settings->minutes_left = minutes_of(minutes);
    settings->bits_per_second = speed_of(lines[1]);
    settings->ansi = graphics == "GR" || graphics == "RIP";
    settings->rows = rows >= 1 && rows <= 25 ? int(rows) : 25;
    return true;
}

// DOOR32.SYS: line 1 the comm type (0 local, 1 serial, 2 telnet), line 2
// the connection's handle, line 3 the speed, line 9 the minutes left, line
// 10 the emulation (0 ASCII, 1 ANSI and up). Boards write comm type 0 for
// remote callers on standard input and output too.
bool parse_door32_sys(const std::vector<std::string>& lines, DoorSettings* settings, std::string* why) {
    if (lines.size() < 10) {
        *why = "a DOOR32.SYS of " + std::to_string(lines.size()) + " lines, not at least 10";
        return false;
    }
    long comm, handle, minutes, emulation;
    if (!number_of(lines[0], 2, &comm)) {
        *why = "line 1 (comm type) is not 0, 1 or 2";
        return false;
    }
    if (!signed_number_of(lines[1], 1000000, &handle)) {
        *why = "line 2 (handle) is not a number";
        return false;
    }
    if (!signed_number_of(lines[8], 100000, &minutes)) {
        *why = "line 9 (minutes left) is not a number";
        return false;
    }
    if (!number_of(lines[9], 100, &emulation)) {
        *why = "line 10 (emulation) is not a number";
        return false;
    }
    settings->handle = handle < 0 ? -1 : int(handle);
    settings->telnet = comm == 2;
    settings->minutes_left = minutes_of(minutes);
    settings->bits_per_second = speed_of(lines[2]);
    settings->ansi = emulation >= 1;
    return true;
}

}  // namespace

bool parse_drop_file(const std::string& text, DoorSettings* settings, std::string* why) {
    if (text.find('\0') != std::string::npos) {
        *why = "not a text file";
        return false;
    }
    // An editor's UTF-8 byte-order mark.
    static const char BOM[] = "\xEF\xBB\xBF";
    std::vector<std::string> lines = lines_of(text.compare(0, 3, BOM) == 0 ? text.substr(3) : text);
    if (lines.empty()) {
        *why = "empty";
        return false;
    }
    *settings = DoorSettings{};
    if (is_port(lines[0])) return parse_door_sys(lines, settings, why);
    return parse_door32_sys(lines, settings, why);
}
