// A Windows board as the door meets it, for the tests under wine: it
// listens on a loopback port, accepts one caller, marks the caller's socket
// inheritable, writes DOOR32.SYS with its handle (comm type 2, telnet, as
// Windows boards write it) and starts the door with handle inheritance on
// and no console window of the door's own, as boards start doors. When the
// door has ended it greets the caller again on the same socket, which the
// door must have left as it found it, and says on standard output how the
// door ended.
//
// usage: stand_in_board PORT FOLDER [--not-a-socket] [--character-mode] PROGRAM [ARGUMENT...]
// The drop file's path is put after the program's arguments. With
// --not-a-socket the drop file names an inheritable file's handle instead;
// with --character-mode the board first asks the caller's telnet for
// character mode (WILL ECHO, WILL SUPPRESS-GO-AHEAD), as telnet boards do.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: stand_in_board PORT FOLDER [--not-a-socket] [--character-mode] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    std::string folder = argv[2];
    int next = 3;
    bool not_a_socket = false, character_mode = false;
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
        not_a_socket = not_a_socket || std::strcmp(argv[next], "--not-a-socket") == 0;
        character_mode = character_mode || std::strcmp(argv[next], "--character-mode") == 0;
    }
    if (next == argc) return 2;
    WSADATA winsock;
    WSAStartup(MAKEWORD(2, 2), &winsock);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(u_short(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
        std::printf("cannot listen on %d\n", port);
        return 3;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    SOCKET caller = accept(listener, nullptr, nullptr);
    if (caller == INVALID_SOCKET) return 3;
    if (character_mode) send(caller, "\xff\xfb\x01\xff\xfb\x03", 6, 0);
    SetHandleInformation(HANDLE(caller), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    uintptr_t handle = uintptr_t(caller);
    if (not_a_socket) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE file = CreateFileA((folder + "\\not-a-socket.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherited,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        handle = uintptr_t(file);
    }
    std::string drop = folder + "\\DOOR32.SYS";
    FILE* file = std::fopen(drop.c_str(), "wb");
    std::fprintf(file, "2\r\n%lu\r\n38400\r\nStand-in BBS\r\n1\r\nA Caller\r\nCaller\r\n20\r\n30\r\n1\r\n1\r\n",
                 static_cast<unsigned long>(handle));
    std::fclose(file);
    std::string line;
    for (int i = next; i < argc; ++i) line += std::string(i > next ? " " : "") + "\"" + argv[i] + "\"";
    line += " \"" + drop + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION door{};
    if (!CreateProcessA(argv[next], &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &door)) {
        std::printf("cannot start the door: %lu\n", GetLastError());
        return 3;
    }
    WaitForSingleObject(door.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(door.hProcess, &status);
    // The caller is still the board's: the door ended without shutting the
    // socket down.
    const char greeting[] = "\r\nBack at the board.\r\n";
    int sent = send(caller, greeting, int(sizeof greeting - 1), 0);
    std::printf("door ended %lu, greeting %s\n", status, sent == int(sizeof greeting - 1) ? "sent" : "not sent");
    std::fflush(stdout);
    closesocket(caller);
    return int(status);
}
