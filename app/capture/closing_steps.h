#pragma once
// Runs a workflow's closing steps on every way out of it, after any message.
#include <functional>

namespace r57::capture {

class ClosingSteps {
public:
    explicit ClosingSteps(std::function<void()> steps) : m_steps(std::move(steps)) {}
    ~ClosingSteps() { m_steps(); }
    ClosingSteps(const ClosingSteps &) = delete;
    ClosingSteps &operator=(const ClosingSteps &) = delete;

private:
    std::function<void()> m_steps;
};

} // namespace r57::capture
