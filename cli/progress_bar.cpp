/*
 * Draws progress on stderr: on a terminal one line redrawn with a carriage return and
 * erase-to-end-of-line, otherwise one plain line per change. A first 0 % plain line is held in
 * m_pending until a later percent replaces it or the destructor prints it.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace r57::cli {

std::string ProgressBar::render(int percent, const std::string &text, int width) {
    percent = std::clamp(percent, 0, 100);
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    // "[####....] 45% text", the bar taking what the text leaves, at least 10.
    const int barWidth = std::max(10, std::min(40, width - 8 - static_cast<int>(text.size()) - 1));
    const int filled = barWidth * percent / 100;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(barWidth - filled), '.') + "] " +
                       number + " " + text;
    // Cut to width-1 so the cursor never wraps onto a new line.
    if (static_cast<int>(line.size()) > width - 1 && width > 1) {
        line.resize(static_cast<std::size_t>(width - 1));
    }
    return line;
}

void ProgressBar::show(int percent, const std::string &text) {
    // Identical repeats are dropped, so redraws happen only on a change.
    if (percent == m_shownPercent && text == m_shownText) {
        return;
    }
    m_shownPercent = percent;
    m_shownText = text;
    // A plain 0 % line is only held; a later show above 0 clears it before printing.
    if (!m_terminal && percent <= 0) {
        m_pending = "  0% " + text;
        return;
    }
    m_pending.clear();
    if (m_terminal) {
        const std::string line = render(percent, text, m_columns);
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        m_open = true;
    } else {
        std::fprintf(stderr, "%3d%% %s\n", std::clamp(percent, 0, 100), text.c_str());
    }
    std::fflush(stderr);
}

ProgressBar::~ProgressBar() {
    finish();
    if (!m_pending.empty()) {
        std::fprintf(stderr, "%s\n", m_pending.c_str());
        std::fflush(stderr);
    }
}

void ProgressBar::finish() {
    if (m_open) {
        // A bar still at 0 % is taken away; one that moved stays in view.
        std::fputs(m_shownPercent <= 0 ? "\r\033[K" : "\n", stderr);
        std::fflush(stderr);
        m_open = false;
    }
}

} // namespace r57::cli
