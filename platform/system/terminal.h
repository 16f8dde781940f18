#pragma once
// The terminal a command-line program talks to: whether a stream is a terminal, its width,
// and reading one typed line. Main thread only.
#include <optional>
#include <string>

namespace r57::platform {

bool stdinIsTerminal();
bool stderrIsTerminal();
// Columns of the terminal on stderr, 80 when unknown.
int terminalColumns();
// Shows prompt on stderr and reads one line from stdin; empty on end of input.
std::optional<std::string> readLine(const std::string &prompt);

} // namespace r57::platform
