#include "lzh/ExtractArchive.h"

#include "lzh/LhaReader.h"
#include "lzh/MemberDecoder.h"
#include "lzh/MemberName.h"
#include "files/FileLayer.h"
#include "threads/ParallelFor.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <map>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <vector>

namespace sorenta::lzh {

namespace {

std::optional<std::uint64_t> FileSystemFreeSpace(const std::filesystem::path& folder)
{
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

// Decodes a member of the archive file fd into a new temporary file in folder, which replaces the file
// of its name once length and CRC match.
bool ExtractMember(int archiveFd, const MemberInfo& member, const std::filesystem::path& folder,
                   const std::string& name, std::string& problem, WriteFailure& writeFailure)
{
    // Extraction is rerun from the archive after a crash, so the files are not flushed one by one.
    ReplacingFile file(folder / name, FileSync::kNone, ReplacedPermissions::kOrdinary);
    if (!file.IsOpen()) {
        problem = "cannot write in the folder";
        writeFailure = file.Failure();
        return false;
    }
    bool writeFailed = false;
    auto write = [&](const char* data, std::size_t size) {
        writeFailed = !file.Append(std::string_view(data, size));
        return !writeFailed;
    };
    DecodedMember decoded;
    const bool decodable = DecodeMember(archiveFd, member.offset + member.rawHeader.size(), member.compressedLength,
                                        member.method, member.length, write, decoded);
    if (writeFailed) {
        problem = "cannot write " + name;
        writeFailure = file.Failure();
        return false;
    }
    if (!decodable || decoded.length != member.length || decoded.crc != member.crc) {
        problem = "CRC error in " + name;
        return false;
    }
    if (member.modified != 0) {
        const timespec time{static_cast<time_t>(member.modified), 0};
        file.SetTimes(time, time);
    }
    if (!file.Commit()) {
        problem = "cannot replace " + name;
        writeFailure = file.Failure();
        return false;
    }
    return true;
}

// A member to extract and the name it is extracted under.
struct Planned {
    std::size_t member;
    std::string name;
};

}  // namespace

ArchiveResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                             const ExtractOptions& options)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) && !std::filesystem::create_directory(folder, error))
        return {kArchiveCannotOpen, "cannot make the folder " + folder.string()};

    LhaReader reader;
    if (!reader.Open(archive))
        return {kArchiveCannotOpen, "cannot open " + archive.string()};
    std::vector<MemberInfo> members;
    for (MemberInfo member; reader.Next(member);)
        members.push_back(std::move(member));
    const bool endedCleanly = reader.EndedCleanly();

    // Members of one name form a group that is written in archive order; groups are independent.
    std::vector<std::vector<Planned>> groups;
    std::map<std::string, std::size_t> groupOfName;
    std::uint64_t declared = 0;
    int skipped = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const MemberInfo& member = members[i];
        const std::optional<std::string> name = member.nameHasNul ? std::nullopt : ExtractionName(member.storedName);
        if (member.isDirectoryOrLink || !name) {
            ++skipped;
            continue;
        }
        declared += member.length;
        const auto [at, added] = groupOfName.try_emplace(*name, groups.size());
        if (added)
            groups.emplace_back();
        groups[at->second].push_back(Planned{i, *name});
    }

    const auto freeSpace = options.freeSpace ? options.freeSpace(folder) : FileSystemFreeSpace(folder);
    if (freeSpace && declared > *freeSpace)
        return {kArchiveMemberFailed,
                "not enough free space in " + folder.string() + ": the members take " + std::to_string(declared)
                    + " bytes, " + std::to_string(*freeSpace) + " are free",
                WriteFailure{ENOSPC, folder}};

    std::vector<std::string> problems(members.size());
    std::vector<WriteFailure> writeFailures(members.size());
    std::vector<char> extracted(members.size(), 0);
    // A thread for every few members' worth of bytes, up to one per core: starting a thread costs about
    // what a few small images take to decode and write.
    constexpr std::uint64_t kBytesPerThread = 1 << 14;
    const unsigned cores = options.threads != 0
        ? options.threads
        : static_cast<unsigned>(std::clamp<std::uint64_t>(declared / kBytesPerThread, 1,
                                                          std::max(1u, std::thread::hardware_concurrency())));
    try {
        threads::ParallelFor(groups.size(), cores, [&](std::size_t g, unsigned) {
            for (const Planned& planned : groups[g])
                extracted[planned.member] =
                    ExtractMember(reader.FileDescriptor(), members[planned.member], folder, planned.name,
                                  problems[planned.member], writeFailures[planned.member]);
        });
    } catch (const std::exception& thrown) {
        // A member that could not be extracted (out of memory); the ones done stay, the others as they were.
        return {kArchiveMemberFailed, "cannot extract into " + folder.string() + ": " + thrown.what()};
    }

    const auto extractedCount = std::count(extracted.begin(), extracted.end(), 1);
    std::vector<std::string> reported;
    for (std::string& problem : problems)
        if (!problem.empty())
            reported.push_back(std::move(problem));
    if (!endedCleanly)
        reported.push_back("the archive is damaged after member " + std::to_string(members.size()));

    ArchiveResult result;
    for (const WriteFailure& failure : writeFailures)
        KeepFirst(result.writeFailure, failure);
    result.report = std::to_string(extractedCount) + " extracted";
    if (skipped != 0)
        result.report += ", " + std::to_string(skipped) + " skipped";
    for (const std::string& problem : reported)
        result.report += "; " + problem;
    result.code = reported.empty() ? kArchiveOk : kArchiveMemberFailed;
    return result;
}

}  // namespace sorenta::lzh
