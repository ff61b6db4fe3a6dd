// twad.exe's floor: exactly the job a marquee frame needs in a console and
// nothing more. Every 0.1 s it writes one row of 80 cells into the console
// window (what a marquee step costs twad.exe) and between them waits on
// the console's input, reading what comes; Escape ends it.
#include <windows.h>

namespace {

constexpr ULONGLONG PERIOD_MS = 100;

}  // namespace

int main() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE), output = GetStdHandle(STD_OUTPUT_HANDLE);
    CHAR_INFO row[80];
    for (CHAR_INFO& cell : row) {
        cell.Char.UnicodeChar = L' ';
        cell.Attributes = 15;
    }
    ULONGLONG next = GetTickCount64() + PERIOD_MS;
    for (unsigned frame = 0;;) {
        ULONGLONG now = GetTickCount64();
        // A wait that times out is the frame's time: one wake a frame.
        if (WaitForSingleObject(input, now >= next ? 0 : DWORD(next - now)) != WAIT_OBJECT_0) {
            row[frame % 80].Char.UnicodeChar = L'x';
            row[(frame + 79) % 80].Char.UnicodeChar = L' ';
            ++frame;
            SMALL_RECT area{0, 20, 79, 20};
            WriteConsoleOutputW(output, row, COORD{80, 1}, COORD{0, 0}, &area);
            next += PERIOD_MS;
            continue;
        }
        INPUT_RECORD events[16];
        DWORD read = 0;
        if (!ReadConsoleInputW(input, events, 16, &read)) return 1;
        for (DWORD i = 0; i < read; ++i)
            if (events[i].EventType == KEY_EVENT && events[i].Event.KeyEvent.bKeyDown &&
                events[i].Event.KeyEvent.uChar.UnicodeChar == 27)
                return 0;
    }
}
