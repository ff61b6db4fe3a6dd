// Starts a program (or a function, in a child of its own) on a new 80 x 25
// pseudo-terminal, as its controlling terminal and its standard handles;
// extra_fd, when given, becomes its handle 3; it gets no other descriptor.
#pragma once
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

// environment, when given, is the program's whole environment.
inline pid_t spawn_in_pty(const char* program, int* master, int extra_fd = -1, void (*body)() = nullptr,
                          char* const* environment = nullptr) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave;
    if (openpty(master, &slave, nullptr, nullptr, &size) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
        // The extra handle becomes 3 and stays open across the exec.
        if (extra_fd == 3) fcntl(3, F_SETFD, 0);
        if (extra_fd >= 0) dup2(extra_fd, 3);
        if (slave > 2) close(slave);
        close(*master);
        close_range(extra_fd >= 0 ? 4 : 3, ~0U, 0);
        if (body != nullptr) body();
        char* const arguments[] = {const_cast<char*>(program), nullptr};
        if (environment != nullptr) execve(program, arguments, environment);
        execv(program, arguments);
        _exit(127);
    }
    close(slave);
    return child;
}
