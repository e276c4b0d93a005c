/*
 * Locates the store's two folders and converts between a page's date and its file name. PageDate
 * depends on the field widths that LocalPageName writes, so the two must change together.
 */
#include "model/ListingStore.h"

#include "files/TemporaryFiles.h"

#include <cstdio>

namespace sorenta {

std::filesystem::path HtmlFolder(const std::filesystem::path& programFolder) { return programFolder / "html"; }

std::filesystem::path ImageFolder(const std::filesystem::path& programFolder) { return programFolder / "image"; }

void RemoveStaleStoreTemporaries(const std::filesystem::path& programFolder)
{
    RemoveStaleTemporaries(HtmlFolder(programFolder));
    RemoveStaleTemporaries(ImageFolder(programFolder));
}

std::string LocalPageName(int kind, RegionIndex region, const Date& date)
{
    // Kind 0 adds no prefix; kind 3 with region 8 on 2003/11/13 gives 30820031113.htm.
    std::string name = kind == 0 ? std::string() : std::to_string(kind);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%04d%02d%02d.htm", region, date.year, date.month, date.day);
    return name + buffer;
}

std::optional<Date> PageDate(std::string_view fileName)
{
    // Ten characters cover region and date, so each substr below is complete; whatever follows is
    // ignored.
    if (fileName.size() < 10)
        return std::nullopt;
    const std::string_view year = fileName.substr(2, 4);
    const std::string_view month = fileName.substr(6, 2);
    const std::string_view day = fileName.substr(8, 2);
    return ParseDate(std::string(year) + "/" + std::string(month) + "/" + std::string(day));
}

}  // namespace sorenta
