/*
 * Keeps a set of identity lines, loaded from a text file, by which a check can tell what was
 * announced before. Lock takes the file lock and reads the file, Contains and Add work on the set
 * in memory, and Save writes it back and lets the lock go. Lock has to come first: without it the
 * set lacks the file's lines, and Save would replace the file without them.
 */
#include "rules/AnnouncedHits.h"

#include "files/AtomicFile.h"
#include "files/TemporaryFiles.h"
#include "rules/RecordFields.h"

#include <fstream>

namespace sorenta {

namespace {

// The start of an identity line, "yyyymmddHHMM", as minutes since the epoch; -1 when unreadable.
long long StartOf(std::string_view identity)
{
    const std::optional<DateTime> start = MomentOfField(identity.substr(0, 12));
    return start ? MinutesSinceEpoch(*start) : -1;
}

}  // namespace

std::string HitIdentity(const Programme& programme)
{
    const std::string& channel = programme.channelId.empty() ? programme.channel : programme.channelId;
    return MomentField(programme.start) + '\t' + std::to_string(programme.region) + '\t' + FieldText(channel) + '\t' +
           FieldText(programme.title);
}

AnnouncedHits::AnnouncedHits(const std::filesystem::path& programFolder) : file_(programFolder / kAnnouncedFileName)
{
}

AnnouncedHits::~AnnouncedHits() = default;

bool AnnouncedHits::Lock()
{
    // A repeated Lock keeps the lock already held but reads the file again, which drops additions
    // not yet saved.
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
    // An unreadable start counts as -1, so such a line is dropped whenever forgetBefore is 0 or
    // more.
    for (const std::string& identity : identities_)
        if (StartOf(identity) >= forgetBefore)
            text += identity + '\n';
    RemoveStaleTemporaries(file_.parent_path());
    const bool saved = WriteFileAtomically(file_, text, FileSync::kFile);
    lock_.reset();
    return saved;
}

}  // namespace sorenta
