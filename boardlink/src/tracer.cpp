/*
 * Decides once for each Tracer whether to print, then forwards printf-style lines to standard
 * output.
 */
#include "tracer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace r57::boardlink {

Tracer::Tracer() {
    const char *setting = std::getenv("BOARDLINK_TRACE");
    // Tracing is on when the variable is unset or holds anything but exactly "0"; "00" or "false"
    // still trace.
    m_enabled = setting == nullptr || std::strcmp(setting, "0") != 0;
}

void Tracer::operator()(const char *format, ...) const {
    if (!m_enabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): started just above
    std::vprintf(format, args);
    va_end(args);
}

} // namespace r57::boardlink
