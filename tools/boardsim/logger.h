#pragma once
// Board log lines on stderr, prefixed with the board's address. Quiet unless
// verbose, except for errors. Callable from any thread.
#include <string>

namespace r57::boardsim {

class Logger {
public:
    Logger(std::string prefix, bool verbose) : m_prefix(std::move(prefix)), m_verbose(verbose) {}

    bool verbose() const { return m_verbose; }
    void info(const std::string &line) const;
    void error(const std::string &line) const;

private:
    void write(const std::string &line) const;

    std::string m_prefix;
    bool m_verbose;
};

} // namespace r57::boardsim
