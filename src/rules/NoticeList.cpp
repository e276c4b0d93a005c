/*
 * Keeps the found hits in a text file, in the order they were added. The functions that change the
 * list go through Update, which takes the lock, reads the file, hands the list to a callback and
 * writes only when the callback reports a change. A callback must therefore return true for each
 * change it wants kept. ReadNoticeList takes no lock and relies on the file being replaced
 * atomically. Programmes are told apart by HitIdentity, the same key that AnnouncedHits uses.
 */
#include "rules/NoticeList.h"

#include "files/AtomicFile.h"
#include "files/FileLock.h"
#include "model/Region.h"
#include "rules/AnnouncedHits.h"
#include "rules/RecordFields.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

namespace sorenta {

namespace {

// One hit a line, its fields separated by tabs (the texts lose theirs): seen (0 or 1), found, region,
// broadcast date, hour, start, stop, channel id, channel, page name, rule text, title. Moments are
// yyyymmddHHMM, the broadcast date yyyymmdd.
constexpr char kSeparator = '\t';
constexpr std::size_t kFieldCount = 12;

std::filesystem::path ListFile(const std::filesystem::path& programFolder) { return programFolder / kNoticeListFileName; }

std::string LineOf(const ListedHit& hit)
{
    const Programme& p = hit.programme;
    // The order here is the file's format: ParseLine reads the fields by these positions, so a
    // change to one needs the same change in the other and in kFieldCount.
    const std::string fields[kFieldCount] = {
        hit.seen ? "1" : "0", MomentField(hit.found), std::to_string(p.region), DateField(p.broadcastDate),
        std::to_string(p.hour), MomentField(p.start), MomentField(p.stop), FieldText(p.channelId), FieldText(p.channel),
        FieldText(p.pageName), FieldText(hit.ruleText), FieldText(p.title)};
    std::string line;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        line += (i ? std::string(1, kSeparator) : std::string()) + fields[i];
    return line + '\n';
}

std::optional<ListedHit> ParseLine(std::string_view line)
{
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != kFieldCount || (fields[0] != "0" && fields[0] != "1"))
        return std::nullopt;
    ListedHit hit;
    hit.seen = fields[0] == "1";
    const std::optional<DateTime> found = MomentOfField(fields[1]);
    const std::optional<int> region = NumberOfField(fields[2]);
    const std::optional<Date> broadcast = DateOfField(fields[3]);
    const std::optional<int> hour = NumberOfField(fields[4]);
    const std::optional<DateTime> start = MomentOfField(fields[5]);
    const std::optional<DateTime> stop = MomentOfField(fields[6]);
    // Every value is checked before it is copied, so a line gives a complete hit or nothing. Hours
    // 5 to 28 are the 24 hours of a broadcast day.
    if (!found || !region || !IsRegionIndex(*region) || !broadcast || !hour || *hour < 5 || *hour > 28 || !start
        || !stop)
        return std::nullopt;
    hit.found = *found;
    Programme& p = hit.programme;
    p.region = *region;
    p.broadcastDate = *broadcast;
    p.hour = *hour;
    p.start = *start;
    p.stop = *stop;
    p.channelId = std::string(fields[7]);
    p.channel = std::string(fields[8]);
    p.pageName = std::string(fields[9]);
    hit.ruleText = std::string(fields[10]);
    p.title = std::string(fields[11]);
    return hit;
}

std::vector<ListedHit> ReadFile(const std::filesystem::path& file)
{
    std::vector<ListedHit> list;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty list, since the first getline fails. A line that
    // does not parse is skipped and the others are still read.
    for (std::string line; std::getline(in, line);)
        if (std::optional<ListedHit> hit = ParseLine(line))
            list.push_back(std::move(*hit));
    return list;
}

// Reads the list under its lock, lets `change` change it, keeps the newest kNoticeListLimit and
// writes it back whole; nothing is written when `change` changed nothing.
bool Update(const std::filesystem::path& programFolder, const std::function<bool(std::vector<ListedHit>&)>& change)
{
    const std::filesystem::path file = ListFile(programFolder);
    std::filesystem::path lockFile = file;
    lockFile += ".lock";
    // The lock is held until the function returns and so covers the read, the change and the
    // write. Were it let go in between, another writer's hits could be overwritten.
    const FileLock lock(lockFile);
    if (!lock.Held())
        return false;
    std::vector<ListedHit> list = ReadFile(file);
    // An unchanged list counts as success, so false is left for a lock not obtained or a failed
    // write.
    if (!change(list))
        return true;
    // New hits are added at the end, so the surplus goes from the front: a list of 503 loses its
    // first 3.
    if (list.size() > kNoticeListLimit)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kNoticeListLimit));
    std::string text;
    for (const ListedHit& hit : list)
        text += LineOf(hit);
    return WriteFileAtomically(file, text, FileSync::kFile);
}

}  // namespace

std::vector<ListedHit> ReadNoticeList(const std::filesystem::path& programFolder)
{
    return ReadFile(ListFile(programFolder));
}

std::size_t CountUnseen(const std::vector<ListedHit>& list)
{
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const ListedHit& hit) { return !hit.seen; }));
}

bool AddToNoticeList(const std::filesystem::path& programFolder, const std::vector<RuleHit>& hits,
                     const std::vector<StoredRule>& rules, const DateTime& found)
{
    if (hits.empty())
        return true;
    return Update(programFolder, [&](std::vector<ListedHit>& list) {
        std::set<std::string> listed;
        for (const ListedHit& hit : list)
            listed.insert(HitIdentity(hit.programme));
        bool added = false;
        for (const RuleHit& hit : hits) {
            // The insert fails for a programme listed earlier and also for one that comes twice
            // among these hits, as when two rules find it; the first rule's text is then the one
            // kept.
            if (!listed.insert(HitIdentity(hit.programme)).second)
                continue;
            ListedHit entry;
            entry.programme = hit.programme;
            // LineOf writes none of these three fields and HitIdentity uses none of them.
            entry.programme.description.clear();
            entry.programme.marks.clear();
            entry.programme.detailAddress.clear();
            // An index outside the rules leaves the rule text empty, and the hit is still listed.
            if (hit.rule < rules.size())
                entry.ruleText = rules[hit.rule].rule.text;
            entry.found = found;
            list.push_back(std::move(entry));
            added = true;
        }
        return added;
    });
}

bool MarkNoticeSeen(const std::filesystem::path& programFolder, const std::string& identity)
{
    return Update(programFolder, [&](std::vector<ListedHit>& list) {
        bool changed = false;
        for (ListedHit& hit : list) {
            // An identity that is not listed, or is already seen, changes nothing, so the file is
            // left alone and the result is still true.
            if (!hit.seen && HitIdentity(hit.programme) == identity) {
                hit.seen = true;
                changed = true;
            }
        }
        return changed;
    });
}

bool MarkAllNoticesSeen(const std::filesystem::path& programFolder)
{
    return Update(programFolder, [](std::vector<ListedHit>& list) {
        bool changed = false;
        for (ListedHit& hit : list) {
            // The old value has to be read before seen is set, or no change would be noticed and
            // nothing written.
            changed = changed || !hit.seen;
            hit.seen = true;
        }
        return changed;
    });
}

}  // namespace sorenta
