/*
 * Writes shell scripts that record their arguments in a file beside themselves, and waits for that
 * file to read the arguments back.
 */
#include "desktop_tool_stub.h"

#include "temp_folder.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace r57::testing {

void writeToolStub(const std::filesystem::path &folder, const std::string &name,
                   const std::string &interpreter) {
    const std::filesystem::path script = folder / name;
    // Written whole, then renamed: a reader never sees half a record.
    writeBytes(script, "#!" + interpreter +
                           "\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && "
                           "/bin/mv \"$0.args.part\" \"$0.args\"\n");
    // owner_all gives the owner read, write and execute rights, so the script can be run directly.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::optional<std::vector<std::string>> stubArguments(const std::filesystem::path &folder,
                                                      const std::string &name) {
    const std::filesystem::path record = folder / (name + ".args");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms. Because the script renames its record into place, a record that exists is
    // already whole.
    while (!std::filesystem::exists(record)) {
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> arguments;
    std::istringstream lines(readBytes(record));
    // One argument per line, as printf wrote them; an argument that contains a newline comes back
    // as several.
    for (std::string line; std::getline(lines, line);)
        arguments.push_back(line);
    return arguments;
}

} // namespace r57::testing
