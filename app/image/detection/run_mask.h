#pragma once
// A 0/1 mask stored as runs of 1s per row, the working form of the
// detection's masks. Semantically a width x height byte mask (row 0 at the
// top); stored as runs so that a mostly white board costs almost nothing
// beyond one read of the image. Internal to the detection; exposed for tests.
#include <cstdint>
#include <span>
#include <vector>

namespace r57::image::detect {

struct Run {
    int begin = 0; // first column of 1s
    int end = 0;   // one past the last column of 1s
    friend bool operator==(const Run &, const Run &) = default;
};

class RunMask {
public:
    RunMask() = default;
    RunMask(int width, int height) : m_width(width), m_height(height) { m_rowStart.push_back(0); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int rowsDone() const { return static_cast<int>(m_rowStart.size()) - 1; }

    // Rows are appended in order; runs within a row left to right, maximal
    // (neither overlapping nor touching).
    void add(Run r) { m_runs.push_back(r); }
    void endRow() { m_rowStart.push_back(static_cast<std::uint32_t>(m_runs.size())); }

    std::span<const Run> row(int y) const {
        return {m_runs.data() + m_rowStart[static_cast<std::size_t>(y)],
                m_runs.data() + m_rowStart[static_cast<std::size_t>(y) + 1]};
    }
    std::size_t runCount() const { return m_runs.size(); }

    // Byte-mask form, row-major; for tests.
    std::vector<std::uint8_t> toBytes() const;
    static RunMask fromBytes(const std::vector<std::uint8_t> &bytes, int width, int height);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_rowStart;
    std::vector<Run> m_runs;
};

} // namespace r57::image::detect
