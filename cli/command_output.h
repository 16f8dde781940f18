#pragma once
// How a board command reports: results on stdout as text or one JSON
// object (--json), failures as the system's message text on stderr (and a
// JSON object on stdout with --json). Main thread only.
#include "exit_codes.h"

#include <nlohmann/json.hpp>
#include <string>

namespace r57::cli {

class CommandOutput {
public:
    explicit CommandOutput(bool json) : m_json(json) {}

    bool json() const { return m_json; }
    // Prints data as JSON, or text (lines) otherwise.
    void result(const nlohmann::json &data, const std::string &text) const;
    // message: the system's text; detail: an optional second line that says more.
    ExitCode fail(ExitCode code, const std::string &message, const std::string &detail = {}) const;

private:
    bool m_json;
};

} // namespace r57::cli
