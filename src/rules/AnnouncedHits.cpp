#include "rules/AnnouncedHits.h"

#include "files/AtomicFile.h"
#include "files/TemporaryFiles.h"

#include <cstdio>
#include <fstream>

namespace sorenta {

namespace {

std::string MomentText(const DateTime& moment)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", moment.date.year, moment.date.month, moment.date.day,
                  moment.hour, moment.minute);
    return text;
}

// The start of an identity line, "yyyymmddHHMM", as minutes since the epoch; -1 when unreadable.
long long StartOf(std::string_view identity)
{
    if (identity.size() < 12)
        return -1;
    int parts[5] = {};
    const int widths[5] = {4, 2, 2, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < widths[i]; ++j, ++at) {
            if (identity[at] < '0' || identity[at] > '9')
                return -1;
            parts[i] = parts[i] * 10 + (identity[at] - '0');
        }
    }
    if (!Date::IsValid(parts[0], parts[1], parts[2]))
        return -1;
    return MinutesSinceEpoch(DateTime{Date{parts[0], parts[1], parts[2]}, parts[3], parts[4]});
}

std::string Clean(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

}  // namespace

std::string HitIdentity(const Programme& programme)
{
    const std::string& channel = programme.channelId.empty() ? programme.channel : programme.channelId;
    return MomentText(programme.start) + '\t' + std::to_string(programme.region) + '\t' + Clean(channel) + '\t' +
           Clean(programme.title);
}

AnnouncedHits::AnnouncedHits(const std::filesystem::path& programFolder) : file_(programFolder / kAnnouncedFileName)
{
}

AnnouncedHits::~AnnouncedHits() = default;

bool AnnouncedHits::Lock()
{
    if (!lock_) {
        std::filesystem::path lockFile = file_;
        lockFile += ".lock";
        lock_ = std::make_unique<FileLock>(lockFile);
        if (!lock_->Held()) {
            lock_.reset();
            return false;
        }
    }
    identities_.clear();
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            identities_.insert(line);
    return true;
}

bool AnnouncedHits::Contains(const Programme& programme) const { return identities_.contains(HitIdentity(programme)); }

void AnnouncedHits::Add(const Programme& programme) { identities_.insert(HitIdentity(programme)); }

bool AnnouncedHits::Save(long long forgetBefore)
{
    std::string text;
    for (const std::string& identity : identities_)
        if (StartOf(identity) >= forgetBefore)
            text += identity + '\n';
    RemoveStaleTemporaries(file_.parent_path());
    const bool saved = WriteFileAtomically(file_, text, FileSync::kFile);
    lock_.reset();
    return saved;
}

}  // namespace sorenta
