#pragma once

#include "model/Date.h"
#include "model/Region.h"
#include "programmes/Programme.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// Where a stored page comes from: what each of its programmes carries, and the listings site's root
// (no trailing slash) that detail links are made absolute on.
struct ProgrammePageSource {
    RegionIndex region = 0;
    Date broadcastDate;
    std::string pageName;
    std::string listingsRoot;
};

enum class ProgrammePageStatus {
    Read,          // the listing was read (it may still hold no programme)
    NoHeadingRow,  // no row before the first hour row names the channels
    NoClockTime,   // the hour rows start no programme
};

struct ProgrammePage {
    ProgrammePageStatus status = ProgrammePageStatus::NoHeadingRow;
    std::vector<Programme> programmes;  // by start, then column
};

// The minutes after 0:00 of a broadcast day at which each channel (by channelId) starts its first
// programme on that day's page.
using FirstStarts = std::map<std::string, int>;

// Reads the programmes of one stored page (code page 932 bytes) from the structure of its listing
// table: the heading row names the columns' channels, each hour row's first cell gives its hour, and a
// clock time at the start of a programme's text in a cell starts a programme. The last programme of a
// column stops at nextDay's first start of its channel, else at 5:00 of the next morning. Linear in the
// page's size; at most kMaxProgrammesPerPage programmes, texts cut at kMaxProgrammeTextBytes.
ProgrammePage ReadProgrammePage(std::string_view cp932Page, const ProgrammePageSource& source,
                                const FirstStarts& nextDay = {});

// The first start of each channel on a page, read only as far as every channel has one.
FirstStarts ReadFirstStarts(std::string_view cp932Page, RegionIndex region);

inline constexpr std::size_t kMaxProgrammesPerPage = 20'000;
inline constexpr std::size_t kMaxProgrammeTextBytes = 16 * 1024;

// The status in Japanese, for messages.
std::string_view ProgrammePageStatusText(ProgrammePageStatus status);

}  // namespace sorenta
