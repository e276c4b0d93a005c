#include "lzh/AddToArchive.h"

#include "files/AtomicFile.h"
#include "text/CodePage932.h"
#include "files/FileSystem.h"
#include "lzh/Crc16.h"
#include "lzh/Lh5Encoder.h"
#include "lzh/LhaReader.h"
#include "lzh/MemberHeader.h"
#include "lzh/MemberName.h"
#include "threads/ParallelFor.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <fcntl.h>
#include <fnmatch.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorenta::lzh {

namespace {

struct NewMember {
    std::string fileName;   // UTF-8, in folder
    std::string storedName; // code page 932
    std::string bytes;      // header and data, once made
    std::string problem;
};

bool ReadWholeFile(const std::filesystem::path& path, std::string& data, std::uint32_t& modified)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size < 0xFFFFFFFFLL;
    if (ok) {
        data.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
            if (got <= 0) {
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        modified = static_cast<std::uint32_t>(status.st_mtime);
    }
    ::close(fd);
    return ok;
}

void MakeMember(const std::filesystem::path& folder, NewMember& member)
{
    std::string data;
    std::uint32_t modified = 0;
    if (!ReadWholeFile(folder / member.fileName, data, modified)) {
        member.problem = "cannot read " + member.fileName;
        return;
    }
    MemberHeader header;
    header.name = member.storedName;
    header.originalSize = static_cast<std::uint32_t>(data.size());
    header.modified = modified;
    header.crc = Crc16(data.data(), data.size());
    std::string packed = data.empty() ? std::string() : EncodeLh5(data);
    if (data.empty() || packed.size() >= data.size()) {
        header.method = "-lh0-";
        packed = std::move(data);
    } else {
        header.method = "-lh5-";
    }
    header.compressedSize = static_cast<std::uint32_t>(packed.size());
    member.bytes = EncodeLevel2Header(header);
    member.bytes += packed;
}

// Compresses the members on several threads and hands each to write in their order as soon as it and
// those before it are made, so that only a few members are held at a time (each member is independent
// of the others). When write returns false, the members not yet made are left alone.
void MakeMembers(const std::filesystem::path& folder, std::vector<NewMember>& members,
                 const std::function<bool(NewMember&)>& write)
{
    const unsigned workers = threads::ThreadsFor(members.size(), 8);
    // Made members (their compressed bytes only) wait for the writer; a worker does not start one further
    // ahead than this, so a writer that falls behind for a moment holds nobody up.
    const std::size_t ahead = 8 * static_cast<std::size_t>(workers);
    threads::ParallelMakeInOrder(
        members.size(), workers, ahead, [&](std::size_t i) { MakeMember(folder, members[i]); },
        [&](std::size_t i) {
            const bool ok = write(members[i]);
            std::string().swap(members[i].bytes);
            return ok;
        });
}

// True when the file's bytes at a member's place are the header that liblhasa decoded there. liblhasa
// hands the header over with the two bytes of its own CRC cleared, so those may differ.
bool SameHeader(const std::string& fileBytes, const std::string& decoded)
{
    int cleared = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i)
        if (fileBytes[i] != decoded[i] && (decoded[i] != '\0' || ++cleared > 2))
            return false;
    return true;
}

// Copies a member of the old archive as it is, a piece at a time; false when its bytes are not where
// its header was read, or cannot be written.
bool CopyMember(LhaReader& reader, const MemberInfo& member, AtomicFileWriter& writer)
{
    std::string piece;
    if (!reader.ReadRaw(member.offset, member.rawHeader.size(), piece) || !SameHeader(piece, member.rawHeader) ||
        !writer.Append(piece))
        return false;
    constexpr std::uint64_t kPiece = 1 << 20;
    const std::uint64_t start = member.offset + member.rawHeader.size();
    for (std::uint64_t done = 0; done < member.compressedLength;) {
        const std::uint64_t length = std::min(kPiece, member.compressedLength - done);
        if (!reader.ReadRaw(start + done, length, piece) || !writer.Append(piece))
            return false;
        done += length;
    }
    return true;
}

}  // namespace

std::filesystem::path ArchiveFileName(const std::filesystem::path& archive)
{
    if (archive.has_extension())
        return archive;
    std::filesystem::path named = archive;
    named += ".lzh";
    return named;
}

ArchiveResult AddToArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                           const std::string& pattern)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return {kArchiveCannotOpen, "no folder " + folder.string()};
    const std::filesystem::path target = ArchiveFileName(archive);

    std::vector<std::string> names = ListOrdinaryFiles(folder);
    std::erase_if(names, [&](const std::string& name) { return fnmatch(pattern.c_str(), name.c_str(), 0) != 0; });
    std::sort(names.begin(), names.end());

    std::vector<NewMember> members;
    std::vector<std::string> problems;
    for (const std::string& name : names) {
        std::string stored = IsAscii(name) ? name : Utf8ToCp932(name);
        if (!IsAscii(name) && Cp932ToUtf8(stored) != name) {
            problems.push_back(name + " cannot be named in code page 932");
            continue;
        }
        members.push_back(NewMember{name, std::move(stored), {}, {}});
    }
    // The members of an existing archive, read first: a damaged archive is not updated.
    std::vector<MemberInfo> old;
    LhaReader reader;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        if (!reader.Open(target))
            return {kArchiveCannotOpen, "cannot read " + target.string()};
        for (MemberInfo member; reader.Next(member);)
            old.push_back(std::move(member));
        if (!reader.EndedCleanly())
            return {kArchiveCannotOpen, target.string() + " is damaged"};
    }

    // An archive on removable media is on the disk before the run reports it written.
    AtomicFileWriter writer(target, FileSync::kFile);
    if (!writer.IsOpen())
        return {kArchiveCannotOpen, "cannot write " + target.string(), writer.Failure()};
    // The new members go straight into the file; only a member that was made replaces the old one of its
    // name, so the old members that stay follow them.
    int added = 0;
    std::set<std::string> storedNames;
    try {
        MakeMembers(folder, members, [&](NewMember& member) {
            if (!member.problem.empty()) {
                problems.push_back(member.problem);
                return true;
            }
            storedNames.insert(member.storedName);
            ++added;
            return writer.Append(member.bytes);
        });
    } catch (const std::exception& thrown) {
        // A member that could not be made (out of memory): the old archive stays.
        return {kArchiveCannotOpen, "cannot write " + target.string() + ": " + thrown.what()};
    }
    int kept = 0;
    for (const MemberInfo& member : old) {
        if (storedNames.contains(member.storedName))
            continue;
        if (!CopyMember(reader, member, writer))
            return {kArchiveCannotOpen, "cannot update " + target.string(), writer.Failure()};
        ++kept;
    }
    writer.Append(std::string_view("\0", 1));
    if (!writer.Commit())
        return {kArchiveCannotOpen, "cannot write " + target.string(), writer.Failure()};

    ArchiveResult result;
    result.report = std::to_string(added) + " added to " + target.filename().string();
    if (kept != 0)
        result.report += ", " + std::to_string(kept) + " kept";
    for (const std::string& problem : problems)
        result.report += "; " + problem;
    result.code = problems.empty() ? kArchiveOk : kArchiveMemberFailed;
    return result;
}

}  // namespace sorenta::lzh
