/*
 * Thin wrappers over the terminal: isatty checks on stdin and stderr, the stderr window width with
 * an 80-column fallback, and a prompted line read.
 */
#include "platform/system/terminal.h"

#include <cstdio>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace r57::platform {

bool stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int terminalColumns() {
    winsize size{};
    // A call that succeeds but reports zero columns also falls back to 80.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

std::optional<std::string> readLine(const std::string &prompt) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    return line;
}

} // namespace r57::platform
