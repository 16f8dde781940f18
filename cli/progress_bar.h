#pragma once
// The capture and feed progress on stderr: a redrawn bar on a terminal,
// one plain line per change otherwise. A progress still at 0 % shows its
// line only once it ends without a failure message (dropPending() then):
// such a line just before the message would say nothing. Main thread only.
#include <string>

namespace r57::cli {

class ProgressBar {
public:
    explicit ProgressBar(bool terminal, int columns = 80)
        : m_terminal(terminal), m_columns(columns) {}
    // Shows a plain 0 % line still held back.
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // percent 0 to 100 with the text shown beside it.
    void show(int percent, const std::string &text);
    // Ends the bar's line (before any other output).
    void finish();
    // A plain 0 % line is held back until the destructor.
    bool holdsLine() const { return !m_pending.empty(); }
    // A failure message follows: the held-back line goes.
    void dropPending() { m_pending.clear(); }

    // The line drawn for percent and text within width columns.
    static std::string render(int percent, const std::string &text, int width);

private:
    bool m_terminal;
    int m_columns;
    int m_shownPercent = -1;
    std::string m_shownText;
    bool m_open = false;
    std::string m_pending;
};

} // namespace r57::cli
