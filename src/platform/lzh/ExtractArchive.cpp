#include "platform/lzh/ExtractArchive.h"

#include "platform/lzh/Crc16.h"
#include "platform/lzh/LhaReader.h"
#include "platform/lzh/MemberName.h"
#include "platform/NewFileMode.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace sorenta::lzh {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Decodes the current member into a new temporary file in folder; its path when length and CRC match.
bool ExtractMember(LhaReader& reader, const MemberInfo& member, const std::filesystem::path& folder,
                   const std::string& name, std::string& problem)
{
    std::string temporary = (folder / ".unlha-XXXXXX").string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        problem = "cannot write in the folder";
        return false;
    }
    fchmod(fd, NewFileMode());

    static thread_local std::vector<char> buffer(1 << 16);
    std::uint16_t crc = 0;
    std::uint64_t length = 0;
    bool ok = true;
    for (;;) {
        const std::size_t got = reader.Read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        crc = UpdateCrc16(crc, buffer.data(), got);
        length += got;
        if (!WriteAll(fd, buffer.data(), got)) {
            problem = "cannot write " + name;
            ok = false;
            break;
        }
    }
    if (ok && (length != member.length || crc != member.crc)) {
        problem = "CRC error in " + name;
        ok = false;
    }
    if (ok && member.modified != 0) {
        const timespec times[2] = {{static_cast<time_t>(member.modified), 0}, {static_cast<time_t>(member.modified), 0}};
        futimens(fd, times);
    }
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), (folder / name).c_str()) != 0) {
        problem = "cannot replace " + name;
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

ArchiveResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder)
{
    std::error_code error;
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
    result.code = problems.empty() ? kArchiveOk : kArchiveMemberFailed;
    return result;
}

}  // namespace sorenta::lzh
