/*
 * Turns a date and clock time into a single count, so that moments can be compared and subtracted.
 */
#include "programmes/Programme.h"

#include <chrono>

namespace sorenta {

long long MinutesSinceEpoch(const DateTime& moment)
{
    using namespace std::chrono;
    const sys_days day{year{moment.date.year} / month{static_cast<unsigned>(moment.date.month)} /
                       std::chrono::day{static_cast<unsigned>(moment.date.day)}};
    // 1970/01/02 01:30 gives 1440 + 90 = 1530.
    return static_cast<long long>(day.time_since_epoch().count()) * 24 * 60 + moment.hour * 60 + moment.minute;
}

}  // namespace sorenta
