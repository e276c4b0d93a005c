/*
 * Turns minutes since 1970 into a date and time.
 */
#include "programmes/CalendarMinutes.h"

#include <chrono>

namespace sorenta {

DateTime MomentAtMinutes(long long minutes)
{
    using namespace std::chrono;
    long long days = minutes / (24 * 60);
    long long rest = minutes % (24 * 60);
    // Division truncates toward zero, so earlier moments need a borrowed day: -1 gives day 0 and
    // rest -1, corrected to day -1 and 1439, which is 1969/12/31 23:59.
    if (rest < 0) {
        rest += 24 * 60;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return {{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
             static_cast<int>(static_cast<unsigned>(date.day()))},
            static_cast<int>(rest / 60), static_cast<int>(rest % 60)};
}

}  // namespace sorenta
