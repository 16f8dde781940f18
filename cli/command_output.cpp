/*
 * Prints command results and failures to stdout and stderr as text or JSON, flushing each stream
 * after every write.
 */
#include "command_output.h"

#include <cstdio>

namespace r57::cli {

void CommandOutput::result(const nlohmann::json &data, const std::string &text) const {
    if (m_json) {
        std::printf("%s\n", data.dump().c_str());
    } else if (!text.empty()) {
        // Adds a newline only when the text lacks one; empty text prints nothing.
        std::printf("%s%s", text.c_str(), text.back() == '\n' ? "" : "\n");
    }
    std::fflush(stdout);
}

ExitCode CommandOutput::fail(ExitCode code, const std::string &message,
                             const std::string &detail) const {
    std::fprintf(stderr, "%s\n", message.c_str());
    if (!detail.empty()) {
        std::fprintf(stderr, "(%s)\n", detail.c_str());
    }
    std::fflush(stderr);
    if (m_json) {
        // The JSON failure carries the numeric exit status, so NoBoard appears as "exit": 3.
        nlohmann::json data{{"ok", false}, {"message", message}, {"exit", toInt(code)}};
        if (!detail.empty()) {
            data["detail"] = detail;
        }
        std::printf("%s\n", data.dump().c_str());
        std::fflush(stdout);
    }
    return code;
}

} // namespace r57::cli
