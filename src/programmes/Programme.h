#pragma once

#include "model/Date.h"

#include <string>
#include <vector>

namespace sorenta {

// One programme read from a stored page; texts are UTF-8.
struct Programme {
    int region = 0;                  // RegionIndex 1..47
    Date broadcastDate;              // the broadcast day whose stored page holds it
    std::string channel;             // the channel's name as the heading row writes it
    std::string channelId;           // ASCII, dotted, the same across days and runs
    DateTime start;                  // calendar date and clock time: hours 24..28 are 0:00..4:59 of the next date
    DateTime stop;
    std::string title;
    std::string description;
    std::vector<std::string> marks;  // alt texts of the images inside the programme: 字幕, 手話, 新, 終, 再 ...
    std::string detailAddress;       // the first link's target on the listings site, absolute; or empty
    std::string pageName;            // the stored page's file name
    int hour = 5;                    // the broadcast hour 5..28 of the row the programme starts in
    int cell = -1;                   // the table cell (td or th) its clock time stands in: the number of
                                     // cells that begin before it on the page, from 0, as a browser counts them
};

// Minutes since 1970/01/01 00:00 of the moment, for ordering and durations.
long long MinutesSinceEpoch(const DateTime& moment);

}  // namespace sorenta
