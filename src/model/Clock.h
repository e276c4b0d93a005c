#pragma once

#include "model/Date.h"

namespace sorenta {

// Where "today" and "now" come from; the program uses local time, tests fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
    Date Today() const { return Now().date; }
};

class SystemClock final : public Clock {
public:
    DateTime Now() const override;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime now) : now_(now) {}
    FixedClock(Date date, int hour) : now_{date, hour, 0} {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }

private:
    DateTime now_;
};

}  // namespace sorenta
