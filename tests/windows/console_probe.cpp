// Sets up the console as Windows users have it, runs twad.exe in it and
// reads the console back: a 120 x 300 buffer full of earlier output, its
// 120 x 30 window scrolled to the bottom, virtual-terminal input on. At the
// end it prints what it found, a line each, "FAIL: " before each fault
// (nothing before, which would scroll the console); its exit status is the
// number of faults.
//
// usage: console_probe TWAD.EXE [OUTPUT_FILE | --wide]
// With OUTPUT_FILE, twad.exe's standard output goes to that file. With
// --wide the buffer is 160 columns and the 100-column window is asked to
// scroll sideways to column 41: nothing outside the window may change.
// After the Escape the probe types a letter: it must stay in the console's
// input for the shell.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace {

constexpr SHORT BUFFER_ROWS = 300, WINDOW_ROWS = 30, MOST_COLUMNS = 160;
SHORT COLUMNS = 120;         // the window's
SHORT BUFFER_COLUMNS = 120;  // the buffer's
SHORT LEFT = 0;              // the window's first buffer column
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
    CHAR_INFO cells[WINDOW_ROWS][MOST_COLUMNS];
    const CHAR_INFO& at(int row, int column) const { return cells[row][column]; }  // 0-based, in the window
    std::wstring text(int row, int from, int to) const {
        std::wstring out;
        for (int column = from; column < to; ++column) out += cells[row][column].Char.UnicodeChar;
        return out;
    }
};

// Rows of the buffer from column `from`, `columns` wide, MOST_COLUMNS apart.
void read_rows(SHORT first, SHORT count, CHAR_INFO* cells, SHORT from, SHORT columns) {
    SMALL_RECT area{from, first, SHORT(from + columns - 1), SHORT(first + count - 1)};
    if (!ReadConsoleOutputW(out, cells, COORD{MOST_COLUMNS, count}, COORD{0, 0}, &area))
        fault("ReadConsoleOutputW failed");
}

Window read_window() {
    static Window window;
    read_rows(TOP, WINDOW_ROWS, &window.cells[0][0], LEFT, COLUMNS);
    return window;
}

// The buffer's cells beside the window, on its rows, keep the earlier output.
void check_beside() {
    static Window whole;
    if (BUFFER_COLUMNS == COLUMNS) return;
    read_rows(TOP, WINDOW_ROWS, &whole.cells[0][0], 0, BUFFER_COLUMNS);
    for (int row = 0; row < WINDOW_ROWS; ++row)
        for (int column = 0; column < BUFFER_COLUMNS; ++column) {
            if (column >= LEFT && column < LEFT + COLUMNS) continue;
            const CHAR_INFO& cell = whole.at(row, column);
            if (cell.Char.UnicodeChar != L'e' || cell.Attributes != EARLIER) {
                fault("outside the window, buffer column " + std::to_string(column + 1) + " of its row " +
                      std::to_string(row + 1) + " changed");
                return;
            }
        }
}

// Earlier output, as a shell leaves it: every cell of the buffer a letter.
void fill_buffer() {
    DWORD written;
    FillConsoleOutputCharacterW(out, L'e', DWORD(BUFFER_COLUMNS) * BUFFER_ROWS, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(out, EARLIER, DWORD(BUFFER_COLUMNS) * BUFFER_ROWS, COORD{0, 0}, &written);
}

void set_up_console() {
    SMALL_RECT small{0, 0, 79, 24};
    SetConsoleWindowInfo(out, TRUE, &small);
    if (!SetConsoleScreenBufferSize(out, COORD{BUFFER_COLUMNS, BUFFER_ROWS}))
        fault("the buffer could not be made " + std::to_string(BUFFER_COLUMNS) + " x 300");
    SMALL_RECT window{LEFT, TOP, SHORT(LEFT + COLUMNS - 1), SHORT(BUFFER_ROWS - 1)};
    if (!SetConsoleWindowInfo(out, TRUE, &window)) fault("the window could not be set to the last 30 rows");
    SetConsoleTextAttribute(out, OWN);
    fill_buffer();
    SetConsoleCursorPosition(out, COORD{0, SHORT(BUFFER_ROWS - 1)});
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    if (!SetConsoleMode(in, mode | ENABLE_VIRTUAL_TERMINAL_INPUT)) fault("virtual-terminal input could not be set");
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out, &info);
    // The window as the console made it: wine keeps a window at the
    // buffer's left edge, however it is asked to scroll sideways.
    LEFT = info.srWindow.Left;
    COLUMNS = SHORT(info.srWindow.Right - info.srWindow.Left + 1);
    say("console: buffer " + std::to_string(info.dwSize.X) + " x " + std::to_string(info.dwSize.Y) +
        ", window rows " + std::to_string(info.srWindow.Top) + "-" + std::to_string(info.srWindow.Bottom) +
        ", columns " + std::to_string(info.srWindow.Left) + "-" + std::to_string(info.srWindow.Right));
}

// A key's press and release.
void send_key(WORD key, WORD scan, wchar_t character) {
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = key;
        keys[i].Event.KeyEvent.wVirtualScanCode = scan;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = character;
    }
    DWORD written;
    WriteConsoleInputW(in, keys, 2, &written);
}

// The key typed after the Escape is still in the console's input.
void check_key_left() {
    INPUT_RECORD record;
    DWORD read = 0;
    while (PeekConsoleInputW(in, &record, 1, &read) && read == 1) {
        ReadConsoleInputW(in, &record, 1, &read);
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            if (record.Event.KeyEvent.uChar.UnicodeChar != L'x') fault("another key than the one typed after Escape");
            else say("the key typed after Escape is left for the shell");
            return;
        }
    }
    fault("the key typed after Escape was taken from the console's input");
}

bool has_vt_input() {
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    return (mode & ENABLE_VIRTUAL_TERMINAL_INPUT) != 0;
}

// The buffer above the window keeps the earlier output.
void check_above() {
    static CHAR_INFO row[MOST_COLUMNS];
    read_rows(TOP - 1, 1, row, 0, BUFFER_COLUMNS);
    for (int column = 0; column < BUFFER_COLUMNS; ++column)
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
    bool wide = argc > 2 && std::wcscmp(argv[2], L"--wide") == 0;
    if (wide) {
        BUFFER_COLUMNS = 160;
        COLUMNS = 100;
        LEFT = 40;
    }
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    in = GetStdHandle(STD_INPUT_HANDLE);
    set_up_console();

    STARTUPINFOW start{};
    start.cb = sizeof start;
    HANDLE output_file = INVALID_HANDLE_VALUE;
    if (argc > 2 && !wide) {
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
    check_beside();
    send_key(VK_ESCAPE, 0x01, 27);
    send_key('X', 0x2D, L'x');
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
    check_beside();
    check_key_left();
    if (output_file != INVALID_HANDLE_VALUE) CloseHandle(output_file);
    say(std::to_string(faults) + " faults");
    std::fputs(report.c_str(), stdout);
    return faults;
}
