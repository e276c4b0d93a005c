#pragma once

#include <chrono>

namespace sorenta::cli {

// A clock that only moves forward, for how long a run took; the tool reads the steady clock and the
// tests give times of their own.
class RunTimer {
public:
    virtual ~RunTimer() = default;
    // Since an origin of the timer's choosing; only differences count.
    virtual std::chrono::milliseconds Now() const = 0;
};

class SteadyRunTimer final : public RunTimer {
public:
    std::chrono::milliseconds Now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

}  // namespace sorenta::cli
