#include "import/ImportPipeline.h"

#include "import/FetchImage.h"
#include "import/ImageCaseVariants.h"
#include "import/ImportProgress.h"
#include "import/ImportCaptions.h"
#include "import/PageTextLength.h"
#include "import/RewriteSlotPage.h"
#include "import/StoreWriter.h"
#include "model/AddListItemUnique.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "files/AtomicFile.h"
#include "files/FileSystem.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

namespace sorenta {

namespace {

constexpr std::string_view kMarkImages[] = {"/images/mark/shuwa.gif", "/images/mark/koe.gif"};
// How far the requests run ahead of the day being finished: in days, and in bytes held for them.
constexpr std::size_t kDaysAhead = 64;
constexpr std::size_t kBytesAhead = 16u << 20;
// Requests are ranked by day, so an earlier day's always start first; within a day by this order.
// The probes come before all of them, so the run soon knows how many days the site offers.
constexpr std::uint64_t kRanksPerDay = 1u << 12;
constexpr std::uint64_t kAfterProbes = std::uint64_t{1} << 40;

struct ImageFetch {
    std::string address;
    std::string name;
    HttpClient::Ticket ticket = 0;
    bool arrived = false;  // complete, with a success status
    std::string body;
};

struct Day {
    // Done: every answer is in; Writing: handed to the writer, whose job number is writeJob.
    enum class State { Probing, Slots, Images, Done, Writing, Failed, Aborted };

    std::uint64_t seq = 0;
    RegionIndex region = 0;
    Date date;
    std::filesystem::path page;
    State state = State::Done;
    bool offered = false;
    std::vector<std::string> captions;
    std::size_t captionsShown = 0;
    std::string failure;

    // Whether the stored page was kept when the day was queued; read again when its turn comes.
    bool kept = false;
    bool turnTaken = false;
    std::string probeAddress;
    HttpClient::Ticket probe = 0;
    std::array<std::string, SlotStartHours.size()> slotAddresses;
    std::array<HttpClient::Ticket, SlotStartHours.size()> slotTickets{};
    std::array<std::optional<HttpResponse>, SlotStartHours.size()> slots;
    std::size_t nextSlot = 0;
    std::string pageBytes;
    std::vector<std::string> imageList;
    std::vector<std::string> imagePaths;
    std::map<std::string, std::unique_ptr<ImageFetch>> listed;  // by list entry
    std::vector<std::unique_ptr<ImageFetch>> marks;
    std::size_t imagesPending = 0;
    std::size_t bytesHeld = 0;
    std::size_t writeJob = 0;
};

class Pipeline {
public:
    Pipeline(const DayImportContext& context, const std::vector<RegionIndex>& regions)
        : context_(context),
          regions_(regions),
          root_(ListingsSiteRoot(context.settings)),
          writer_([&http = context.http] { http.Wakeup(); })
    {
    }

    ImportOutcome Run();

private:
    // Submits a transfer whose bytes count as the site moving; the body is collected unless keep is false.
    HttpClient::Ticket Fetch(const std::string& address, bool keep, HttpClient::Done onDone, std::uint64_t rank);
    void Moved() { lastMove_ = std::chrono::steady_clock::now(); }
    // Tells the observer how far the run has come, when that has changed.
    void ReportProgress();
    void AddDays();
    void StartProbe(Day& day);
    void TakeTurn(Day& day);
    void OnProbe(Day& day, HttpResponse response);
    void OnSlot(Day& day, std::size_t index, HttpResponse response);
    void OnImage(Day& day, ImageFetch& image, HttpResponse response);
    void QueueImage(Day& day, std::unique_ptr<ImageFetch>& slot, const std::string& address, std::uint64_t order);
    void End(Day& day, Day::State state, std::string failure = {});
    void Hold(Day& day, std::size_t bytes);
    void Write(Day& day);
    void Drop(Day& day);
    void DropFrom(std::size_t first);
    ImportOutcome Finish(ImportOutcome outcome);

    const DayImportContext& context_;
    const std::vector<RegionIndex>& regions_;
    const std::string root_;
    std::size_t nextRegion_ = 0;
    std::optional<Date> nextDate_;
    Date lastDate_;
    RegionIndex region_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::deque<std::unique_ptr<Day>> days_;
    std::size_t bytesHeld_ = 0;
    bool stopSeen_ = false;
    // Why the writer's failed job could not write its page; set on the writer's thread before the job
    // reports its failure, read once the writer says it failed.
    WriteFailure writeFailure_;
    StoreWriter writer_;
    // The days finished: all, those offered, those written.
    int finished_ = 0;
    int finishedOffered_ = 0;
    int written_ = 0;
    // The days not yet queued in the regions to come and in the current one.
    int unqueued_ = 0;
    std::chrono::steady_clock::time_point lastMove_ = std::chrono::steady_clock::now();
    ImportProgress reported_;
};

HttpClient::Ticket Pipeline::Fetch(const std::string& address, bool keep, HttpClient::Done onDone, std::uint64_t rank)
{
    auto body = std::make_shared<std::string>();
    return context_.http.Submit(
        address,
        [this, body, keep](std::string_view bytes) {
            Moved();
            if (keep)
                body->append(bytes);
            return true;
        },
        [this, body, onDone = std::move(onDone)](HttpResponse response) {
            Moved();
            response.body = std::move(*body);
            onDone(std::move(response));
        },
        rank);
}

void Pipeline::ReportProgress()
{
    if (!context_.onProgress)
        return;
    int offered = finishedOffered_;
    int decided = finished_;
    int undecided = 0;
    for (const auto& day : days_) {
        if (day->state == Day::State::Probing) {
            ++undecided;
            continue;
        }
        ++decided;
        offered += day->offered ? 1 : 0;
    }
    // The days not asked for yet are expected to be offered as often as the days decided so far.
    const long long unqueued = std::max(0, unqueued_);
    const int expected = static_cast<int>(decided == 0 ? unqueued : (unqueued * offered + decided - 1) / decided);
    ImportProgress progress;
    progress.daysDone = finishedOffered_;
    progress.daysTotal = offered + undecided + expected;
    progress.region = days_.empty() ? (regions_.empty() ? 0 : regions_.back()) : days_.front()->region;
    progress.pagesWritten = written_;
    progress.waiting = context_.http.Pending() > 0 && std::chrono::steady_clock::now() - lastMove_ >= context_.waitingAfter;
    if (progress == reported_)
        return;
    reported_ = progress;
    context_.onProgress(progress);
}

void Pipeline::AddDays()
{
    while (!stopSeen_ && days_.size() < kDaysAhead && bytesHeld_ < kBytesAhead) {
        if (!nextDate_) {
            if (nextRegion_ >= regions_.size())
                return;
            region_ = regions_[nextRegion_++];
            const ImportDayRange range = DaysToImport(context_.settings, context_.clock.Today());
            nextDate_ = range.first;
            lastDate_ = range.last;
            if (nextRegion_ == 1)
                unqueued_ = static_cast<int>(regions_.size()) * range.Count();
        }
        --unqueued_;
        auto day = std::make_unique<Day>();
        day->seq = nextSeq_++;
        day->region = region_;
        day->date = *nextDate_;
        day->page = HtmlFolder(context_.programFolder) / LocalPageName(0, region_, day->date);
        day->captions.push_back(SurveyingCaption(region_, day->date));
        nextDate_ = nextDate_->AddDays(1);
        if (*nextDate_ > lastDate_)
            nextDate_.reset();

        day->kept = ReadSettingTruth(context_.settings, SettingKey::KeepStoredDays) && FileExists(day->page);
        if (!day->kept)
            StartProbe(*day);
        days_.push_back(std::move(day));
    }
}

void Pipeline::StartProbe(Day& day)
{
    day.probeAddress = SitePageAddress(context_.settings, day.region, day.date, SlotStartHours[0]);
    // An address that is not a web address has length 0: the day is not offered.
    if (!IsWebAddress(day.probeAddress))
        return;
    day.state = Day::State::Probing;
    Day* target = &day;
    // Only the length matters, so the body is counted, not kept.
    day.probe = Fetch(
        day.probeAddress, false, [this, target](HttpResponse response) { OnProbe(*target, std::move(response)); },
        day.seq);
}

// "check3" is read again when the day's turn comes, as the setting may have changed since the day was
// queued: a day now kept drops what was fetched for it, a day no longer kept is probed now.
void Pipeline::TakeTurn(Day& day)
{
    day.turnTaken = true;
    const bool kept = ReadSettingTruth(context_.settings, SettingKey::KeepStoredDays) && FileExists(day.page);
    if (kept == day.kept)
        return;
    day.kept = kept;
    if (kept) {
        Drop(day);
        bytesHeld_ -= std::min(bytesHeld_, day.bytesHeld);
        day.bytesHeld = 0;
        day.offered = false;
        day.state = Day::State::Done;
        day.captions.resize(std::min(day.captions.size(), day.captionsShown));
    } else {
        StartProbe(day);
    }
}

void Pipeline::OnProbe(Day& day, HttpResponse response)
{
    if (response.aborted)
        return End(day, Day::State::Aborted);
    if (!IsSiteAnswer(response))
        return End(day, Day::State::Failed, DescribeFailure(day.probeAddress, response));
    if (response.bodyBytes < kOfferedPageLength)
        return End(day, Day::State::Done);
    day.offered = true;
    day.state = Day::State::Slots;
    day.captions.push_back(EditingCaption(day.region, day.date, SlotStartHours[0]));
    for (std::size_t i = 0; i < SlotStartHours.size(); ++i) {
        day.slotAddresses[i] = SitePageAddress(context_.settings, day.region, day.date, SlotStartHours[i]);
        Day* target = &day;
        day.slotTickets[i] = Fetch(
            day.slotAddresses[i], true, [this, target, i](HttpResponse slot) { OnSlot(*target, i, std::move(slot)); },
            kAfterProbes + day.seq * kRanksPerDay + 1 + i);
    }
}

void Pipeline::OnSlot(Day& day, std::size_t index, HttpResponse response)
{
    Hold(day, response.body.size());
    day.slots[index] = std::move(response);
    // Sections are appended, and images listed, strictly in slot order.
    while (day.nextSlot < SlotStartHours.size() && day.slots[day.nextSlot]) {
        const std::size_t i = day.nextSlot;
        HttpResponse slot = std::move(*day.slots[i]);
        day.slots[i].reset();
        if (slot.aborted)
            return End(day, Day::State::Aborted);
        if (!IsSiteAnswer(slot))
            return End(day, Day::State::Failed, DescribeFailure(day.slotAddresses[i], slot));
        const RewrittenSlot rewritten = RewriteSlotPage(slot.body, i == 0);
        day.bytesHeld -= std::min(day.bytesHeld, slot.body.size());
        bytesHeld_ -= std::min(bytesHeld_, slot.body.size());
        day.pageBytes += rewritten.section;
        Hold(day, rewritten.section.size());
        for (const std::string& path : rewritten.imagePaths) {
            if (AddListItemUnique(day.imageList, path)) {
                const std::size_t order = day.listed.size();
                QueueImage(day, day.listed[path], root_ + "/" + path, order);
            }
            day.imagePaths.push_back(path);
        }
        ++day.nextSlot;
        if (day.nextSlot < SlotStartHours.size())
            day.captions.push_back(EditingCaption(day.region, day.date, SlotStartHours[day.nextSlot]));
    }
    if (day.nextSlot < SlotStartHours.size())
        return;
    day.pageBytes += kPageTrailer;
    day.state = Day::State::Images;
    for (std::string_view mark : kMarkImages) {
        const std::size_t order = day.listed.size() + day.marks.size();
        day.marks.emplace_back();
        QueueImage(day, day.marks.back(), root_ + std::string(mark), order);
    }
    if (day.imagesPending == 0)
        End(day, Day::State::Done);
}

void Pipeline::QueueImage(Day& day, std::unique_ptr<ImageFetch>& slot, const std::string& address, std::uint64_t order)
{
    std::string name = ImageFileName(address);
    if (name.empty())
        return;  // refused: nothing is fetched
    slot = std::make_unique<ImageFetch>();
    slot->address = ImageRequestAddress(address);
    slot->name = std::move(name);
    ImageFetch* image = slot.get();
    Day* target = &day;
    ++day.imagesPending;
    slot->ticket = Fetch(
        slot->address, true, [this, target, image](HttpResponse response) { OnImage(*target, *image, std::move(response)); },
        kAfterProbes + day.seq * kRanksPerDay + SlotStartHours.size() + 1 + order);
}

void Pipeline::OnImage(Day& day, ImageFetch& image, HttpResponse response)
{
    --day.imagesPending;
    if (response.aborted)
        return End(day, Day::State::Aborted);
    // A download that fails is not reported, but a site too slow to send an image is a failing site.
    if (response.timedOut)
        return End(day, Day::State::Failed, image.address + ": " + response.error);
    if (response.IsSuccess()) {
        image.arrived = true;
        image.body = std::move(response.body);
        Hold(day, image.body.size());
    }
    if (day.state == Day::State::Images && day.imagesPending == 0)
        End(day, Day::State::Done);
}

void Pipeline::Hold(Day& day, std::size_t bytes)
{
    day.bytesHeld += bytes;
    bytesHeld_ += bytes;
}

// A day that failed or was aborted gives up the rest of its transfers.
void Pipeline::End(Day& day, Day::State state, std::string failure)
{
    day.state = state;
    day.failure = std::move(failure);
    if (state != Day::State::Done)
        Drop(day);
}

void Pipeline::Drop(Day& day)
{
    context_.http.Cancel(day.probe);
    for (HttpClient::Ticket ticket : day.slotTickets)
        context_.http.Cancel(ticket);
    for (auto& [entry, image] : day.listed)
        if (image)
            context_.http.Cancel(image->ticket);
    for (auto& image : day.marks)
        if (image)
            context_.http.Cancel(image->ticket);
}

void Pipeline::DropFrom(std::size_t first)
{
    while (days_.size() > first) {
        Drop(*days_.back());
        bytesHeld_ -= std::min(bytesHeld_, days_.back()->bytesHeld);
        days_.pop_back();
    }
}

// The page, then the images in list order and the two marks (so of two images with one name the later
// one stays), then the other spellings of the names. Only the page is synced: images are fetched again
// with every imported day.
void Pipeline::Write(Day& day)
{
    struct Image {
        std::string name;
        std::string body;
    };
    std::vector<Image> images;
    for (const std::string& entry : day.imageList)
        if (auto found = day.listed.find(entry); found != day.listed.end() && found->second && found->second->arrived)
            images.push_back({found->second->name, std::move(found->second->body)});
    for (auto& mark : day.marks)
        if (mark && mark->arrived)
            images.push_back({mark->name, std::move(mark->body)});
    day.state = Day::State::Writing;
    day.writeJob = writer_.Add([page = day.page, bytes = std::move(day.pageBytes), images = std::move(images),
                 folder = ImageFolder(context_.programFolder), root = root_, list = std::move(day.imageList),
                 paths = std::move(day.imagePaths), cause = &writeFailure_]() -> std::string {
        if (!WriteFileAtomically(page, bytes, FileSync::kFile, cause))
            return page.string() + ": the page file cannot be written"
                + (cause->error != 0 ? ": " + std::generic_category().message(cause->error) : std::string());
        for (const Image& image : images)
            WriteFileAtomically(folder / image.name, image.body, FileSync::kNone);
        ShareCaseVariants(folder, root, list, paths);
        return {};
    });
}

ImportOutcome Pipeline::Finish(ImportOutcome outcome)
{
    DropFrom(0);
    ReportProgress();
    if (std::string failure = writer_.Finish(); !failure.empty()) {
        context_.Fail(std::move(failure), writeFailure_);
        return ImportOutcome::Failed;
    }
    return outcome;
}

ImportOutcome Pipeline::Run()
{
    AddDays();
    while (!days_.empty()) {
        ReportProgress();
        if (writer_.Failed())
            return Finish(ImportOutcome::Failed);
        Day& current = *days_.front();
        if (!current.turnTaken) {
            // The day's first caption comes before its setting is read, as when days run one by one.
            context_.onCaption(current.captions[current.captionsShown++]);
            TakeTurn(current);
        }
        while (current.captionsShown < current.captions.size())
            context_.onCaption(current.captions[current.captionsShown++]);
        switch (current.state) {
        case Day::State::Failed:
            context_.Fail(current.failure);
            return Finish(ImportOutcome::Failed);
        case Day::State::Aborted:
            return Finish(ImportOutcome::Stopped);
        case Day::State::Done:
            if (current.offered) {
                // The day counts as done once its page is written (or the writer failed).
                Write(current);
                continue;
            }
            [[fallthrough]];
        case Day::State::Writing:
            if (current.state == Day::State::Writing && writer_.Done() <= current.writeJob) {
                if (context_.http.Pending() == 0)
                    writer_.Finish();
                else
                    context_.http.Step();
                continue;
            }
            bytesHeld_ -= std::min(bytesHeld_, current.bytesHeld);
            ++finished_;
            finishedOffered_ += current.offered ? 1 : 0;
            written_ += current.state == Day::State::Writing ? 1 : 0;
            days_.pop_front();
            if (writer_.Failed())
                return Finish(ImportOutcome::Failed);
            if (context_.stopRequested.load())
                return Finish(ImportOutcome::Stopped);
            AddDays();
            continue;
        default:
            break;
        }
        // After a stop only the current day goes on; what was fetched ahead is thrown away.
        if (!stopSeen_ && context_.stopRequested.load()) {
            stopSeen_ = true;
            DropFrom(1);
        }
        if (context_.http.Pending() == 0) {
            context_.Fail(current.probeAddress + ": the day's transfers ended without an answer");
            return Finish(ImportOutcome::Failed);
        }
        context_.http.Step();
    }
    return Finish(ImportOutcome::Completed);
}

}  // namespace

ImportOutcome ImportRegionsInOrder(const DayImportContext& context, const std::vector<RegionIndex>& regions)
{
    Pipeline pipeline(context, regions);
    return pipeline.Run();
}

}  // namespace sorenta
