#pragma once

// Diagnostic trace lines on standard output. BOARDLINK_TRACE=0 in the
// environment switches them off; the setting is read when a Tracer is made,
// so one operation traces all or nothing. Any thread.

namespace r57::boardlink {

class Tracer {
public:
    Tracer();
    bool enabled() const { return m_enabled; }
    void operator()(const char *format, ...) const __attribute__((format(printf, 2, 3)));

private:
    bool m_enabled;
};

} // namespace r57::boardlink
