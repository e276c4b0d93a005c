/*
 * Builds a day's page in a temporary file and puts it in place as nearly the last step. Perform
 * drives the slot transfers, and its callback rewrites each answer, appends the section and
 * gathers the image paths that are fetched afterwards. Each early return leaves the writer
 * uncommitted, which is what keeps the earlier page.
 */
#include "import/WriteDayPage.h"

#include "import/FetchImage.h"
#include "import/ImageCaseVariants.h"
#include "import/ImportCaptions.h"
#include "import/PageTextLength.h"
#include "import/RewriteSlotPage.h"
#include "model/AddListItemUnique.h"
#include "model/ListingStore.h"
#include "model/SiteAddress.h"
#include "platform/AtomicFile.h"

#include <vector>

namespace sorenta {

namespace {

constexpr std::string_view kMarkImages[] = {"/images/mark/shuwa.gif", "/images/mark/koe.gif"};

}  // namespace

ImportOutcome WriteDayPage(const DayImportContext& context, RegionIndex region, const Date& day,
                           const std::filesystem::path& page)
{
    AtomicFileWriter writer(page, FileSync::kFile);
    if (!writer.IsOpen()) {
        context.Fail(page.string() + ": the page file cannot be created");
        return ImportOutcome::Failed;
    }
    // imagePaths takes each path as the slots give it, repeats included; imageList goes through
    // AddListItemUnique and is the list that gets fetched.
    std::vector<std::string> imageList;
    std::vector<std::string> imagePaths;

    // The six slots are fetched together; their sections are appended strictly in slot order.
    std::vector<HttpTransfer> slots(SlotStartHours.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].address = SitePageAddress(context.settings, region, day, SlotStartHours[i]);
    context.onCaption(EditingCaption(region, day, SlotStartHours[0]));
    bool failed = false;
    bool aborted = false;
    context.http.Perform(slots, [&](std::size_t i) {
        HttpResponse& response = slots[i].response;
        // Checked before the answer itself, so a stop is not reported through Fail as a failed
        // transfer.
        if (response.aborted) {
            aborted = true;
            return false;
        }
        if (!IsSiteAnswer(response)) {
            context.Fail(DescribeFailure(slots[i].address, response));
            failed = true;
            return false;
        }
        const RewrittenSlot slot = RewriteSlotPage(response.body, i == 0);
        // Swapping gives the body's memory back at once; slots itself lives on through the image
        // fetch until the function returns.
        std::string().swap(response.body);
        if (!writer.Append(slot.section)) {
            context.Fail(page.string() + ": the page file cannot be written");
            failed = true;
            return false;
        }
        for (const std::string& path : slot.imagePaths) {
            AddListItemUnique(imageList, path);
            imagePaths.push_back(path);
        }
        // The caption runs one slot ahead: once slot 2 is appended it names slot 3, and after slot
        // 5 there is no next one to name.
        if (i + 1 < slots.size())
            context.onCaption(EditingCaption(region, day, SlotStartHours[i + 1]));
        return true;
    });
    // The callback can only return false to end the transfers, so these flags carry the reason out
    // of it.
    if (aborted)
        return ImportOutcome::Stopped;
    if (failed)
        return ImportOutcome::Failed;
    if (!writer.Append(kPageTrailer)) {
        context.Fail(page.string() + ": the page file cannot be written");
        return ImportOutcome::Failed;
    }

    const std::string root = ListingsSiteRoot(context.settings);
    std::vector<std::string> images;
    images.reserve(imageList.size() + 2);
    for (const std::string& entry : imageList)
        images.push_back(root + "/" + entry);
    // The mark paths begin with a slash already, so they follow root directly, unlike the entries
    // above. They are the 2 extra places reserved.
    for (std::string_view mark : kMarkImages)
        images.push_back(root + std::string(mark));
    const ImageFetchResult fetched = FetchImages(context.http, ImageFolder(context.programFolder), images);
    if (fetched.aborted)
        return ImportOutcome::Stopped;
    // Only an abort or a timeout ends the day here; with any other result the page is still
    // committed.
    if (fetched.timedOut) {
        context.Fail(fetched.detail);
        return ImportOutcome::Failed;
    }
    // The page is in place only once its images are, so a day cut short leaves the earlier page.
    if (!writer.Commit()) {
        context.Fail(page.string() + ": the page file cannot be written");
        return ImportOutcome::Failed;
    }
    ShareCaseVariants(ImageFolder(context.programFolder), root, imageList, imagePaths);
    return ImportOutcome::Completed;
}

}  // namespace sorenta
