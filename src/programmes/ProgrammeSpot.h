#pragma once

#include "model/SettingsFile.h"
#include "programmes/ProgrammePage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// Where a right click fell on a stored page, as the viewer reads it from the page shown. Texts are
// UTF-8 with blanks as the page shows them (runs of blanks as one space).
struct PageSpot {
    int cell = -1;           // the table cell under the pointer: the number of td and th cells before it
    std::string cellText;    // that cell's text
    std::string textBefore;  // the cell's text up to the pointer
};

// The programmes of one stored page of the program folder, named region, yyyymmdd, ".htm": its region
// and broadcast date come from the name, the last stops from the region's next stored day. Nothing
// when the name is no such page's or the page cannot be read.
std::optional<ProgrammePage> ReadStoredPageProgrammes(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                                      const std::string& pageName);

// The programme the spot lies in: of the programmes whose clock time stands in the spot's cell, the one
// whose clock time is the last before the pointer (the cell's first when the pointer is above them all).
// Where the page shows the cell otherwise than it was read (its title is not in the cell's text), the
// programme with the clock time before the pointer whose title the cell shows. nullptr for none.
const Programme* ProgrammeAtSpot(const std::vector<Programme>& programmes, const PageSpot& spot);

// The programme a search hit lies in: the one programme whose clock time stands in the hit's cell, or of
// several the one whose title or description holds the text that matched. nullptr for none.
const Programme* ProgrammeOfHit(const std::vector<Programme>& programmes, int cell, std::string_view matchText);

}  // namespace sorenta
