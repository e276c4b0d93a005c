/*
 * Words the notice for a page that is not stored and looks in the html folder for pages of a
 * region. The notice tries three cases in order: no valid region, a region without pages, one
 * missing day. The last two end with how to get the page.
 */
#include "viewer/MissingPageNotice.h"

#include "model/ListingStore.h"
#include "model/ViewerState.h"

#include <system_error>

namespace sorenta {

namespace {

const std::string kHowToImport = "「取込む」を押すと、サイトにある日の番組表を取り込みます。";

}  // namespace

std::string MissingPageNotice(RegionIndex region, const Date& day, bool regionHasPages, const Date& fetchableFirst,
                              const Date& fetchableLast)
{
    if (!IsRegionIndex(region))
        return "放送地域が選ばれていません。\n左上の一覧から放送地域を選んでください。";
    const std::string name(RegionAt(region).DisplayName);
    const std::string howToGet = fetchableFirst <= day && day <= fetchableLast
        ? kHowToImport
        : "この日の番組表は取り込めません(取り込めるのは" + fetchableFirst.ToText() + "から" + fetchableLast.ToText()
            + "までです)。";
    if (!regionHasPages)
        return name + "の番組表はまだ1日分も保存されていません。\n" + howToGet;
    return name + "の" + day.ToText() + "(" + WeekdayName(day.Weekday()) + ")の番組表は保存されていません。\n"
        + howToGet;
}

bool RegionHasStoredPages(const std::filesystem::path& programFolder, RegionIndex region)
{
    // Two characters of the name are kept, so the date passed here is arbitrary.
    const std::string prefix = LocalPageName(0, region, Date{2000, 1, 1}).substr(0, 2);
    std::error_code error;
    // A folder that cannot be opened sets error and ends the loop, which gives false.
    for (std::filesystem::directory_iterator entry(HtmlFolder(programFolder), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() == 14 && name.starts_with(prefix) && name.ends_with(".htm") && PageDate(name))
            return true;
    }
    return false;
}

}  // namespace sorenta
