#pragma once
// A stand-in for a desktop helper (xdg-email, xdg-open): a script that
// records its arguments, one a line, in NAME.args beside itself.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace r57::testing {

// Writes `folder`/`name` as such a script; `interpreter` replaces /bin/sh
// (a missing one makes a helper that cannot start).
void writeToolStub(const std::filesystem::path &folder, const std::string &name,
                   const std::string &interpreter = "/bin/sh");

// The arguments the stub `folder`/`name` was started with, once its record
// appears (within 10 s); nothing when it never ran.
std::optional<std::vector<std::string>> stubArguments(const std::filesystem::path &folder,
                                                      const std::string &name);

} // namespace r57::testing
