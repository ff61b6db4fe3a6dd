// The sibling on Windows, which cannot replace a process: it is started
// from this program's folder with the handles this one inherited (a door's
// socket among them), waited for, and its status is this program's.
// Built without the library's strings, which twad.exe need not carry.
#include <windows.h>

#include <cstring>

#include "sibling_program.h"

namespace {

// Windows' longest command line.
constexpr size_t LINE_ROOM = 32768;

struct Line {
    char* text;  // LINE_ROOM bytes from the process's heap
    size_t length;
    bool full;
    void put(char c) {
        if (length + 1 < LINE_ROOM) {
            text[length++] = c;
            text[length] = 0;
        } else {
            full = true;
        }
    }
    void put(char c, size_t count) {
        for (size_t i = 0; i < count; ++i) put(c);
    }
};

// One argument as the C runtime's parser takes it back: in quotes where it
// has blanks or quotes, backslashes doubled before a quote.
void append_quoted(Line& line, const char* argument) {
    if (*argument != 0 && std::strpbrk(argument, " \t\"") == nullptr) {
        for (const char* c = argument; *c != 0; ++c) line.put(*c);
        return;
    }
    line.put('"');
    size_t backslashes = 0;
    for (const char* c = argument; *c != 0; ++c) {
        if (*c == '\\') {
            ++backslashes;
            continue;
        }
        line.put('\\', *c == '"' ? 2 * backslashes + 1 : backslashes);
        backslashes = 0;
        line.put(*c);
    }
    line.put('\\', 2 * backslashes);
    line.put('"');
}

}  // namespace

// Windows has the two programs in one folder, the zip's: no other.
void run_sibling(const char* name, const char*, char** argv) {
    static char path[MAX_PATH + 64];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return;
    char* folder_end = std::strrchr(path, '\\');
    char* slash = std::strrchr(path, '/');
    if (slash > folder_end) folder_end = slash;
    char* name_at = folder_end != nullptr ? folder_end + 1 : path;
    if (size_t(name_at - path) + std::strlen(name) + 5 > sizeof path) return;
    std::strcpy(name_at, name);
    std::strcat(name_at, ".exe");
    char* text = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, LINE_ROOM));
    if (text == nullptr) return;
    Line line{text, 0, false};
    text[0] = 0;
    append_quoted(line, path);
    for (char** argument = argv + 1; *argument != nullptr; ++argument) {
        line.put(' ');
        append_quoted(line, *argument);
    }
    if (line.full) return;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path, line.text, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    ExitProcess(status);
}
