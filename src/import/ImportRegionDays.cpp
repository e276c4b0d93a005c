#include "import/ImportRegionDays.h"

#include "import/FetchImage.h"
#include "import/PageTextLength.h"
#include "import/RewriteSlotPage.h"
#include "model/AddListItemUnique.h"
#include "model/ListingStore.h"
#include "model/SiteAddress.h"
#include "platform/AtomicFile.h"
#include "platform/FileLayer.h"
#include "platform/FileSystem.h"

#include <set>
#include <system_error>
#include <vector>

namespace sorenta {

namespace {

constexpr std::string_view kMarkImages[] = {"/images/mark/shuwa.gif", "/images/mark/koe.gif"};

std::string CaptionHead(RegionIndex region, const Date& day)
{
    return " " + std::string(RegionAt(region).DisplayName) + "\r\n " + day.ToText();
}

void Fail(const DayImportContext& context, std::string detail)
{
    if (context.failureDetail != nullptr)
        *context.failureDetail = std::move(detail);
}

// The list keeps one of two paths that differ only in letter case (images/a.gif, images/A.GIF), and
// a page refers to each under its own spelling. The image folder is case-sensitive here, so every
// other spelling of a fetched name gets the same picture (a hard link, or a copy where links fail).
void ShareCaseVariants(const std::filesystem::path& imageFolder, const std::string& root,
                       const std::vector<std::string>& imageList, const std::vector<std::string>& imagePaths)
{
    std::vector<std::string> fetched;
    for (const std::string& entry : imageList)
        if (std::string name = ImageFileName(root + "/" + entry); !name.empty())
            fetched.push_back(std::move(name));
    std::set<std::string> done(fetched.begin(), fetched.end());
    for (const std::string& path : imagePaths) {
        const std::string name = ImageFileName(root + "/" + path);
        if (name.empty() || !done.insert(name).second)
            continue;
        // Of several fetched spellings, the one fetched later is the picture the page would show.
        const std::string* source = nullptr;
        for (const std::string& candidate : fetched)
            if (candidate.size() == name.size() && StartsWithIgnoringCase(candidate, name))
                source = &candidate;
        if (source == nullptr || !FileExists(imageFolder / *source))
            continue;
        LinkOrCopyReplacing(imageFolder / *source, imageFolder / name);
    }
}

// Writes one offered day's page and fetches its images; false when the run has to end.
bool WriteDay(const DayImportContext& context, RegionIndex region, const Date& day, const std::filesystem::path& page)
{
    AtomicFileWriter writer(page, FileSync::kFile);
    if (!writer.IsOpen()) {
        Fail(context, page.string() + ": the page file cannot be created");
        return false;
    }
    std::vector<std::string> imageList;
    std::vector<std::string> imagePaths;

    // The six slots are fetched together; their sections are appended strictly in slot order.
    std::vector<HttpTransfer> slots(SlotStartHours.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].address = SitePageAddress(context.settings, region, day, SlotStartHours[i]);
    context.onCaption(EditingCaption(region, day, SlotStartHours[0]));
    bool failed = false;
    context.http.Perform(slots, [&](std::size_t i) {
        HttpResponse& response = slots[i].response;
        if (!IsSiteAnswer(response)) {
            Fail(context, DescribeFailure(slots[i].address, response));
            failed = true;
            return false;
        }
        const RewrittenSlot slot = RewriteSlotPage(response.body, i == 0);
        std::string().swap(response.body);
        if (!writer.Append(slot.section)) {
            Fail(context, page.string() + ": the page file cannot be written");
            failed = true;
            return false;
        }
        for (const std::string& path : slot.imagePaths) {
            AddListItemUnique(imageList, path);
            imagePaths.push_back(path);
        }
        if (i + 1 < slots.size())
            context.onCaption(EditingCaption(region, day, SlotStartHours[i + 1]));
        return true;
    });
    if (failed)
        return false;
    if (!writer.Append(kPageTrailer) || !writer.Commit()) {
        Fail(context, page.string() + ": the page file cannot be written");
        return false;
    }

    const std::string root = ListingsSiteRoot(context.settings);
    std::vector<std::string> images;
    images.reserve(imageList.size() + 2);
    for (const std::string& entry : imageList)
        images.push_back(root + "/" + entry);
    for (std::string_view mark : kMarkImages)
        images.push_back(root + std::string(mark));
    FetchImages(context.http, ImageFolder(context.programFolder), images);
    ShareCaseVariants(ImageFolder(context.programFolder), root, imageList, imagePaths);
    return true;
}

}  // namespace

std::string SurveyingCaption(RegionIndex region, const Date& day) { return CaptionHead(region, day) + "を調査中"; }

std::string EditingCaption(RegionIndex region, const Date& day, int startHour)
{
    return CaptionHead(region, day) + "-" + std::to_string(startHour) + "を編集中";
}

ImportOutcome ImportRegionDays(const DayImportContext& context, RegionIndex region)
{
    const Date today = context.clock.Today();
    const Date first = today.AddDays(context.settings.ReadIniInt("Past", "check1", 1) == 1 ? -1 : -10);
    const Date last = today.AddDays(25);
    for (Date day = first; day <= last; day = day.AddDays(1)) {
        context.onCaption(SurveyingCaption(region, day));
        const std::filesystem::path page = HtmlFolder(context.programFolder) / LocalPageName(0, region, day);
        const bool keepStored = context.settings.ReadIniInt("Past", "check3", 1) == 1 && FileExists(page);
        if (!keepStored) {
            const std::string probe = SitePageAddress(context.settings, region, day, SlotStartHours[0]);
            std::string detail;
            const std::optional<std::size_t> length = PageTextLength(context.http, probe, &detail);
            if (!length) {
                Fail(context, std::move(detail));
                return ImportOutcome::Failed;
            }
            if (*length >= kOfferedPageLength && !WriteDay(context, region, day, page))
                return ImportOutcome::Failed;
        }
        if (context.stopRequested.load())
            return ImportOutcome::Stopped;
    }
    return ImportOutcome::Completed;
}

}  // namespace sorenta
