#pragma once

#include "support/RunProcess.h"

#include <filesystem>
#include <string>

namespace sorenta {

// Reads an iCalendar file with a calendar library (Debian's python3-icalendar) and gives one line an
// event: UID|SUMMARY|DTSTART|DTEND|DESCRIPTION|LOCATION|each alarm's trigger and action.
inline ProcessResult ReadCalendarBack(const std::filesystem::path& file)
{
    static const char* const kScript = R"(
import sys
import icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for event in calendar.walk('VEVENT'):
    alarms = [str(alarm.decoded('TRIGGER')) + ' ' + str(alarm.get('ACTION')) for alarm in event.walk('VALARM')]
    print('|'.join([str(event.get('UID')), str(event.get('SUMMARY')), event.decoded('DTSTART').isoformat(),
                    event.decoded('DTEND').isoformat(), str(event.get('DESCRIPTION', '')),
                    str(event.get('LOCATION', '')), ','.join(alarms)]))
)";
    // Debian's interpreter, where the package puts the library (not one a user put first on PATH).
    return RunExecutable("/usr/bin/python3", {"-c", kScript, file.string()});
}

}  // namespace sorenta
