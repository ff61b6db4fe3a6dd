// Sets up the console as Windows users have it, runs twad.exe in it and
// reads the console back: a 120 x 300 buffer full of earlier output, its
// 120 x 30 window scrolled to the bottom, virtual-terminal input on. At the
// end it prints what it found, a line each, "FAIL: " before each fault
// (nothing before, which would scroll the console); its exit status is the
// number of faults.
//
// usage: console_probe TWAD.EXE [OUTPUT_FILE]
// With OUTPUT_FILE, twad.exe's standard output goes to that file.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace {

constexpr SHORT COLUMNS = 120, BUFFER_ROWS = 300, WINDOW_ROWS = 30;
constexpr SHORT TOP = BUFFER_ROWS - WINDOW_ROWS;  // the window's first buffer row
constexpr WORD EARLIER = FOREGROUND_GREEN | FOREGROUND_INTENSITY;  // the earlier output's colour
constexpr WORD OWN = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;  // the console's own colours

int faults = 0;
HANDLE out, in;
std::string report;

void say(const std::string& line) { report += line + "\n"; }

void fault(const std::string& what) {
    say("FAIL: " + what);
    ++faults;
}

struct Window {
    CHAR_INFO cells[WINDOW_ROWS][COLUMNS];
    const CHAR_INFO& at(int row, int column) const { return cells[row][column]; }  // 0-based, in the window
    std::wstring text(int row, int from, int to) const {
        std::wstring out;
        for (int column = from; column < to; ++column) out += cells[row][column].Char.UnicodeChar;
        return out;
    }
};

void read_rows(SHORT first, SHORT count, CHAR_INFO* cells) {
    SMALL_RECT area{0, first, SHORT(COLUMNS - 1), SHORT(first + count - 1)};
    if (!ReadConsoleOutputW(out, cells, COORD{COLUMNS, count}, COORD{0, 0}, &area)) fault("ReadConsoleOutputW failed");
}

Window read_window() {
    static Window window;
    read_rows(TOP, WINDOW_ROWS, &window.cells[0][0]);
    return window;
}

// Earlier output, as a shell leaves it: every cell of the buffer a letter.
void fill_buffer() {
    DWORD written;
    FillConsoleOutputCharacterW(out, L'e', DWORD(COLUMNS) * BUFFER_ROWS, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(out, EARLIER, DWORD(COLUMNS) * BUFFER_ROWS, COORD{0, 0}, &written);
}

void set_up_console() {
    SMALL_RECT small{0, 0, 79, 24};
    SetConsoleWindowInfo(out, TRUE, &small);
    if (!SetConsoleScreenBufferSize(out, COORD{COLUMNS, BUFFER_ROWS})) fault("the buffer could not be made 120 x 300");
    SMALL_RECT window{0, TOP, SHORT(COLUMNS - 1), SHORT(BUFFER_ROWS - 1)};
    if (!SetConsoleWindowInfo(out, TRUE, &window)) fault("the window could not be set to the last 30 rows");
    SetConsoleTextAttribute(out, OWN);
    fill_buffer();
    SetConsoleCursorPosition(out, COORD{0, SHORT(BUFFER_ROWS - 1)});
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    if (!SetConsoleMode(in, mode | ENABLE_VIRTUAL_TERMINAL_INPUT)) fault("virtual-terminal input could not be set");
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out, &info);
    say("console: buffer " + std::to_string(info.dwSize.X) + " x " + std::to_string(info.dwSize.Y) +
        ", window rows " + std::to_string(info.srWindow.Top) + "-" + std::to_string(info.srWindow.Bottom));
}

void send_escape() {
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_ESCAPE;
        keys[i].Event.KeyEvent.wVirtualScanCode = 0x01;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = 27;
    }
    DWORD written;
    WriteConsoleInputW(in, keys, 2, &written);
}

bool has_vt_input() {
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    return (mode & ENABLE_VIRTUAL_TERMINAL_INPUT) != 0;
}

// The buffer above the window keeps the earlier output.
void check_above() {
    static CHAR_INFO row[COLUMNS];
    read_rows(TOP - 1, 1, row);
    for (int column = 0; column < COLUMNS; ++column)
        if (row[column].Char.UnicodeChar != L'e' || row[column].Attributes != EARLIER) {
            fault("the row above the window lost its text");
            return;
        }
}

void check_running(const Window& w) {
    if (has_vt_input()) fault("virtual-terminal input still on while it runs");
    const std::wstring rule(80, L'\x2500');
    if (w.text(21, 0, 80) != rule) fault("no rule on row 22 of the window: the picture is not at its top left");
    for (int row = 0; row < WINDOW_ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            if (row < 25 && column < 80) continue;
            const CHAR_INFO& cell = w.at(row, column);
            if (cell.Char.UnicodeChar != L' ' || cell.Attributes != 0) {
                fault("around the picture, row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                      " is not black");
                return;
            }
        }
    say("running: the picture at the window's top left, black around it");
}

void check_ended(const Window& w) {
    if (!has_vt_input()) fault("virtual-terminal input not put back");
    if (w.text(0, 0, 19) != L"artwork & coding by") fault("no credits on the window's first row");
    for (int row = 0; row < WINDOW_ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            if (row < 2 && column < 80) continue;
            const CHAR_INFO& cell = w.at(row, column);
            if (cell.Char.UnicodeChar != L' ' || cell.Attributes != OWN) {
                fault("after the end, row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                      " is not blank in the console's own colours");
                return;
            }
        }
    say("ended: the credits at the top, the rest in the console's own colours");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 100;
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    in = GetStdHandle(STD_INPUT_HANDLE);
    set_up_console();

    STARTUPINFOW start{};
    start.cb = sizeof start;
    HANDLE output_file = INVALID_HANDLE_VALUE;
    if (argc > 2) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        output_file = CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = in;
        start.hStdOutput = output_file;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
        fault("twad.exe did not start");
        std::fputs(report.c_str(), stdout);
        return faults;
    }
    // The title, then a second of marquee.
    bool shown = false;
    for (int waited = 0; waited < 30000 && !shown; waited += 100) {
        Sleep(100);
        shown = read_window().text(21, 0, 1) == L"\x2500";
    }
    if (!shown) fault("no title within 30 s");
    Sleep(1000);
    check_running(read_window());
    check_above();
    send_escape();
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        fault("it did not end within 20 s of Escape");
        TerminateProcess(process.hProcess, 1);
        std::fputs(report.c_str(), stdout);
        return faults;
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    if (status != 0) fault("exit status " + std::to_string(status));
    check_ended(read_window());
    check_above();
    if (output_file != INVALID_HANDLE_VALUE) CloseHandle(output_file);
    say(std::to_string(faults) + " faults");
    std::fputs(report.c_str(), stdout);
    return faults;
}
