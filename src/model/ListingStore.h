#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta {

// The stored pages and their images: "html" and "image" in the program folder.
std::filesystem::path HtmlFolder(const std::filesystem::path& programFolder);
std::filesystem::path ImageFolder(const std::filesystem::path& programFolder);

// Removes the temporary files that killed runs left in the html and image folders (none that a running
// writer holds); every run that writes the store calls it first.
void RemoveStaleStoreTemporaries(const std::filesystem::path& programFolder);

// The stored page name: the kind (0 written as nothing), the region as two digits, yyyymmdd, ".htm".
// Tokyo's page of 2003/11/13 is 0820031113.htm.
std::string LocalPageName(int kind, RegionIndex region, const Date& date);

// The date that characters 3..10 of a stored page name give (year, month, day), or nothing when the
// name gives no valid date.
std::optional<Date> PageDate(std::string_view fileName);

// How a stored page refers to an image: "../image/" and the file name.
inline constexpr std::string_view kImageReferencePrefix = "../image/";

}  // namespace sorenta
