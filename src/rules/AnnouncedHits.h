#pragma once

#include "files/FileLock.h"
#include "programmes/Programme.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace sorenta {

// The programmes that the rules have already announced, kept in the program folder so that a hit is
// announced once, also across runs, days and imports that write the same page again. A programme is
// the same while its region, channel, start and title are.
inline constexpr std::string_view kAnnouncedFileName = "announced.txt";

std::string HitIdentity(const Programme& programme);

class AnnouncedHits {
public:
    explicit AnnouncedHits(const std::filesystem::path& programFolder);
    ~AnnouncedHits();
    AnnouncedHits(const AnnouncedHits&) = delete;
    AnnouncedHits& operator=(const AnnouncedHits&) = delete;

    // Takes the file's lock, so that two runs that check at once announce each hit once; the
    // identities read are those of the file while the lock is held.
    bool Lock();
    bool Contains(const Programme& programme) const;
    void Add(const Programme& programme);
    // Writes the file, forgetting programmes that started before `forgetBefore` (minutes since the
    // epoch), and releases the lock; false when it could not be written.
    bool Save(long long forgetBefore);

private:
    std::filesystem::path file_;
    std::set<std::string> identities_;
    std::unique_ptr<FileLock> lock_;
};

}  // namespace sorenta
