/*
 * Adds the files of a folder that match a pattern to an LZH archive by writing the whole archive
 * anew. The new members are packed in memory on several threads, then the old members that they do
 * not replace are read raw, and only then is the writer opened. The output holds the kept members,
 * the new ones in name order and a closing zero byte. A file that fails is reported while the
 * others go on, but an old archive that cannot be read to its end stops the run before anything is
 * written.
 */
#include "platform/lzh/AddToArchive.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage932.h"
#include "platform/FileSystem.h"
#include "platform/lzh/Crc16.h"
#include "platform/lzh/Lh5Encoder.h"
#include "platform/lzh/LhaReader.h"
#include "platform/lzh/MemberHeader.h"
#include "platform/lzh/MemberName.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fnmatch.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorenta::lzh {

namespace {

struct NewMember {
    std::string fileName;   // UTF-8, in folder
    std::string storedName; // code page 932
    std::string bytes;      // header and data, once made
    // Empty means that bytes is complete; otherwise the member is left out and this text goes into
    // the report.
    std::string problem;
};

// Reads a regular file whole; O_NOFOLLOW makes a symbolic link in the last place fail. The size
// limit keeps the length within the 32-bit size fields of the header.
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
        // A read may return fewer bytes than asked, hence the loop. A file that shrinks after
        // fstat gives 0 early and fails; bytes added after fstat are not read.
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
    // Packed data is used only when it is smaller: 100 bytes that pack to 100 are stored as they
    // are. Size and CRC must be taken before this point, because the move gives data away.
    if (data.empty() || packed.size() >= data.size()) {
        header.method = "-lh0-";
        packed = std::move(data);
    } else {
        header.method = "-lh5-";
    }
    // The header encodes this size, so it has to be set after the method is chosen and before
    // EncodeLevel2Header runs.
    header.compressedSize = static_cast<std::uint32_t>(packed.size());
    member.bytes = EncodeLevel2Header(header);
    member.bytes += packed;
}

// Compresses the members on several threads; each member is independent of the others.
void MakeMembers(const std::filesystem::path& folder, std::vector<NewMember>& members)
{
    // hardware_concurrency may return 0 when the count is unknown; the clamp then leaves one
    // thread.
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread only, so the threads write to
        // different members and need no lock.
        for (std::size_t i = next++; i < members.size(); i = next++)
            MakeMember(folder, members[i]);
    };
    std::vector<std::jthread> pool;
    // Starts at 1 because the calling thread works too: 3 members on 8 threads start 2 more. The
    // pool is declared after next and work, so its jthreads are joined before those are destroyed,
    // and on return every member is finished.
    for (unsigned t = 1; t < std::min<std::size_t>(threads, members.size()); ++t)
        pool.emplace_back(work);
    work();
}

// True when the file's bytes at a member's place are the header that liblhasa decoded there. liblhasa
// hands the header over with the two bytes of its own CRC cleared, so those may differ.
bool SameHeader(const std::string& fileBytes, const std::string& decoded)
{
    // A differing byte passes only where the decoded one is zero, and only twice: 12 34 in the
    // file against 00 00 passes, a third such byte fails. fileBytes must be at least as long as
    // decoded.
    int cleared = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i)
        if (fileBytes[i] != decoded[i] && (decoded[i] != '\0' || ++cleared > 2))
            return false;
    return true;
}

}  // namespace

// Appends ".lzh" only to a name without an extension: "photos" becomes "photos.lzh", while
// "photos.bak" stays as it is.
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
    // With flags 0 a "*" also matches names that begin with a dot.
    std::erase_if(names, [&](const std::string& name) { return fnmatch(pattern.c_str(), name.c_str(), 0) != 0; });
    std::sort(names.begin(), names.end());

    std::vector<NewMember> members;
    std::vector<std::string> problems;
    for (const std::string& name : names) {
        std::string stored = IsAscii(name) ? name : Utf8ToCp932(name);
        // A name must survive the trip to code page 932 and back; otherwise the member would be
        // stored under a different name than the file has.
        if (!IsAscii(name) && Cp932ToUtf8(stored) != name) {
            problems.push_back(name + " cannot be named in code page 932");
            continue;
        }
        members.push_back(NewMember{name, std::move(stored), {}, {}});
    }
    MakeMembers(folder, members);
    // Only a member that was made replaces the old one of its name.
    std::set<std::string> storedNames;
    for (const NewMember& member : members)
        if (member.problem.empty())
            storedNames.insert(member.storedName);

    // The members of an existing archive that the new files do not replace, copied as they are.
    std::vector<std::string> kept;
    // symlink_status looks at the link itself, so a link whose target is gone counts as existing
    // and goes to Open instead of being taken for a new archive. With nothing there, the run
    // simply starts a new one.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        LhaReader reader;
        if (!reader.Open(target))
            return {kArchiveCannotOpen, "cannot read " + target.string()};
        MemberInfo member;
        while (reader.Next(member)) {
            if (storedNames.contains(member.storedName))
                continue;
            std::string raw;
            // Header and data lie together from the member's offset, so one read copies both
            // without packing again. The comparison makes sure that the bytes at that offset
            // really are this member before they are carried over.
            if (!reader.ReadRaw(member.offset, member.rawHeader.size() + member.compressedLength, raw) ||
                !SameHeader(raw, member.rawHeader))
                return {kArchiveCannotOpen, "cannot update " + target.string()};
            kept.push_back(std::move(raw));
        }
        // Next also returns false at damage; going on would drop the members behind it from the
        // new archive.
        if (!reader.EndedCleanly())
            return {kArchiveCannotOpen, target.string() + " is damaged"};
    }

    // An archive on removable media is on the disk before the run reports it written.
    AtomicFileWriter writer(target, FileSync::kFile);
    if (!writer.IsOpen())
        return {kArchiveCannotOpen, "cannot write " + target.string()};
    int added = 0;
    for (const std::string& raw : kept)
        writer.Append(raw);
    for (const NewMember& member : members) {
        if (!member.problem.empty()) {
            problems.push_back(member.problem);
            continue;
        }
        writer.Append(member.bytes);
        ++added;
    }
    // The zero byte ends the archive. Its length is given explicitly because a string_view made
    // from "\0" alone would be empty.
    writer.Append(std::string_view("\0", 1));
    if (!writer.Commit())
        return {kArchiveCannotOpen, "cannot write " + target.string()};

    ArchiveResult result;
    result.report = std::to_string(added) + " added to " + target.filename().string();
    if (!kept.empty())
        result.report += ", " + std::to_string(kept.size()) + " kept";
    for (const std::string& problem : problems)
        result.report += "; " + problem;
    // A failed member changes the code although the archive has been written with the others. A
    // pattern that matches nothing still gives kArchiveOk with "0 added".
    result.code = problems.empty() ? kArchiveOk : kArchiveMemberFailed;
    return result;
}

}  // namespace sorenta::lzh
