#pragma once
// The capture and feed progress on stderr: a redrawn bar on a terminal,
// one plain line per change otherwise; nothing stays of a progress that
// never left 0 %. Main thread only.
#include <string>

namespace r57::cli {

class ProgressBar {
public:
    explicit ProgressBar(bool terminal, int columns = 80)
        : m_terminal(terminal), m_columns(columns) {}
    ~ProgressBar() { finish(); }
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // percent 0 to 100 with the text shown beside it.
    void show(int percent, const std::string &text);
    // Ends the bar's line (before any other output).
    void finish();

    // The line drawn for percent and text within width columns.
    static std::string render(int percent, const std::string &text, int width);

private:
    bool m_terminal;
    int m_columns;
    int m_shownPercent = -1;
    std::string m_shownText;
    bool m_open = false;
};

} // namespace r57::cli
