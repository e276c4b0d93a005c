/*
 * Unpacks an archive member by member into one folder. ExtractArchive moves the reader with Next,
 * and ExtractMember must then read that member's data before the next move, since both share the
 * reader's position. A member that fails adds a line to the report and the loop goes on; only a
 * missing folder or an archive that does not open ends the run at once.
 */
#include "platform/lzh/ExtractArchive.h"

#include "platform/lzh/Crc16.h"
#include "platform/lzh/LhaReader.h"
#include "platform/lzh/MemberName.h"
#include "platform/FileLayer.h"

#include <ctime>
#include <system_error>
#include <vector>

namespace sorenta::lzh {

namespace {

// Decodes the current member into a new temporary file in folder, which replaces the file of its name
// once length and CRC match.
bool ExtractMember(LhaReader& reader, const MemberInfo& member, const std::filesystem::path& folder,
                   const std::string& name, std::string& problem)
{
    // Extraction is rerun from the archive after a crash, so the files are not flushed one by one.
    ReplacingFile file(folder / name, FileSync::kNone, ReplacedPermissions::kOrdinary);
    if (!file.IsOpen()) {
        problem = "cannot write in the folder";
        return false;
    }

    // One 64 KiB buffer per thread, reused for every member.
    static thread_local std::vector<char> buffer(1 << 16);
    std::uint16_t crc = 0;
    std::uint64_t length = 0;
    for (;;) {
        const std::size_t got = reader.Read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        crc = UpdateCrc16(crc, buffer.data(), got);
        length += got;
        if (!file.Append(std::string_view(buffer.data(), got))) {
            problem = "cannot write " + name;
            return false;
        }
    }
    // The loop ends at the first empty read, whatever the cause, so data that breaks off early is
    // caught here. Returning before Commit leaves the file of that name as it was.
    if (length != member.length || crc != member.crc) {
        problem = "CRC error in " + name;
        return false;
    }
    // Zero leaves the times alone. They are set before Commit, so the file already has them when
    // it appears under its name.
    if (member.modified != 0) {
        const timespec time{static_cast<time_t>(member.modified), 0};
        file.SetTimes(time, time);
    }
    if (!file.Commit()) {
        problem = "cannot replace " + name;
        return false;
    }
    return true;
}

}  // namespace

ArchiveResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder)
{
    std::error_code error;
    // create_directory makes only the last level; the parent has to exist.
    if (!std::filesystem::is_directory(folder, error) && !std::filesystem::create_directory(folder, error))
        return {kArchiveCannotOpen, "cannot make the folder " + folder.string()};

    LhaReader reader;
    if (!reader.Open(archive))
        return {kArchiveCannotOpen, "cannot open " + archive.string()};

    int extracted = 0;
    int skipped = 0;
    std::vector<std::string> problems;
    MemberInfo member;
    while (reader.Next(member)) {
        // Only the last segment counts: "pics/a.jpg" is written as "a.jpg", and "pics/" yields no
        // name and is skipped. Of two members with the same last segment the later one replaces
        // the earlier.
        const std::optional<std::string> name = member.nameHasNul ? std::nullopt : ExtractionName(member.storedName);
        if (member.isDirectoryOrLink || !name) {
            ++skipped;
            continue;
        }
        std::string problem;
        if (ExtractMember(reader, member, folder, *name, problem))
            ++extracted;
        else
            problems.push_back(problem);
    }
    if (!reader.EndedCleanly())
        problems.push_back("the archive is damaged after member " + std::to_string(extracted + skipped + problems.size()));

    ArchiveResult result;
    result.report = std::to_string(extracted) + " extracted";
    if (skipped != 0)
        result.report += ", " + std::to_string(skipped) + " skipped";
    for (const std::string& problem : problems)
        result.report += "; " + problem;
    // Skipped members do not count as failures.
    result.code = problems.empty() ? kArchiveOk : kArchiveMemberFailed;
    return result;
}

}  // namespace sorenta::lzh
