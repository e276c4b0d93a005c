#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorenta::site {

// One broadcaster of a region's listing (invented names).
struct Channel {
    std::string name;
    // Site path of its logo, e.g. "/images/ch/sakura.gif".
    std::string logoPath;
    int number = 0;
};

// The 8 to 10 channels that a region's listing shows, in column order.
std::vector<Channel> ChannelsOf(RegionIndex region);

// A small picture after a programme title: the site path and its alternative text.
struct MarkImage {
    std::string_view path;
    std::string_view alt;
};

// Every programme mark the listings may show (sign language, audio description, subtitles, ...).
const std::vector<MarkImage>& ProgrammeMarks();

struct Programme {
    // Minutes after 0:00 of the broadcast day's date; 300 (5:00) .. 1739 (28:59).
    int start = 0;
    int length = 0;
    // Style class of the cell, one per genre.
    std::string genre;
    std::string title;
    std::string description;
    std::vector<MarkImage> marks;
};

// The programmes of one channel over one broadcast day, in time order, covering 5:00 .. 29:00.
// The same region, day and channel always give the same programmes.
std::vector<Programme> ScheduleOf(RegionIndex region, const Date& day, int channelIndex);

}  // namespace sorenta::site
