#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// The section that one slot page becomes in a stored page, and the site paths of its images
// in the order they occur (duplicates included).
struct RewrittenSlot {
    std::string section;
    std::vector<std::string> imagePaths;
};

// Cuts the listing table out of a slot page, puts an anchor on every hour row and points every image
// at "../image/". Works on raw bytes; pure. firstSlot is true for the slot that starts at 5:00.
// Zero bytes of the page are dropped: they reach neither the section nor the image paths.
RewrittenSlot RewriteSlotPage(std::string_view page, bool firstSlot);

}  // namespace sorenta
