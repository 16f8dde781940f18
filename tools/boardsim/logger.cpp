/*
 * Writes "boardsim PREFIX: text" lines to stderr under one shared mutex, flushing each, so threads
 * never interleave them; info prints only when verbose.
 */
#include "logger.h"

#include <cstdio>
#include <mutex>

namespace r57::boardsim {

namespace {
std::mutex g_stderr;
}

void Logger::write(const std::string &line) const {
    std::lock_guard lock(g_stderr);
    std::fprintf(stderr, "boardsim %s: %s\n", m_prefix.c_str(), line.c_str());
    std::fflush(stderr);
}

void Logger::info(const std::string &line) const {
    if (m_verbose) {
        write(line);
    }
}

void Logger::error(const std::string &line) const {
    write(line);
}

} // namespace r57::boardsim
