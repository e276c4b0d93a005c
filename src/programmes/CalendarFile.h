#pragma once

#include "files/WriteFailure.h"
#include "model/Date.h"
#include "programmes/Programme.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace sorenta {

// The name a programme's calendar file is saved under: its title and ".ics", at most maxBytes bytes of
// UTF-8. The title cannot lead out of the folder nor hide the file: path separators, control and
// direction characters become "_", leading dots and blanks and trailing blanks go; "番組" when nothing
// is left.
std::string CalendarFileName(const Programme& programme, std::size_t maxBytes = 255);

struct SavedCalendar {
    bool saved = false;
    std::filesystem::path path;  // the file written
    WriteFailure failure;        // why nothing was written
};

// Writes the programme as an iCalendar file of one event with a display alarm alarmMinutes before its
// start into the folder (made when missing), under CalendarFileName, else the first free
// "name (2).ics", "name (3).ics" ...: never over a file that is there, never a half-written file.
SavedCalendar SaveProgrammeCalendar(const std::filesystem::path& folder, const Programme& programme, int alarmMinutes,
                                    const DateTime& stampUtc);

// What the window tells the user of a save, in Japanese (lines joined by CR LF).
std::string SavedCalendarMessage(const SavedCalendar& saved, int alarmMinutes);

}  // namespace sorenta
