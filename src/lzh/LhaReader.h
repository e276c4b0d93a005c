#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

struct _LHAReader;
struct _LHAInputStream;
struct _LHAFileHeader;

namespace sorenta::lzh {

// One member as liblhasa decoded its header.
struct MemberInfo {
    std::string storedName;        // folder part and file name as stored (see RawHeaderStoredName)
    std::string method;            // "-lh5-", "-lhd-", ...
    bool isDirectoryOrLink = false;
    bool nameHasNul = false;
    std::uint64_t length = 0;
    std::uint64_t compressedLength = 0;
    std::uint16_t crc = 0;
    std::uint32_t modified = 0;    // seconds since 1970
    std::uint64_t offset = 0;      // where the raw header starts in the file
    std::string rawHeader;         // the header's bytes as stored
};

// Reads an LZH archive through liblhasa, member after member.
class LhaReader {
public:
    LhaReader() = default;
    ~LhaReader();
    LhaReader(const LhaReader&) = delete;
    LhaReader& operator=(const LhaReader&) = delete;

    // False when the file cannot be opened.
    bool Open(const std::filesystem::path& archive);

    // The next member, or false at the end (or where the archive stops making sense).
    bool Next(MemberInfo& member);

    // Decoded bytes of the current member; 0 at its end.
    std::size_t Read(void* buffer, std::size_t size);

    // After Next returned false: true when the members read account for the whole file, that is the
    // file ends, or holds its end mark (a 0 byte), right after the last member.
    bool EndedCleanly();

    // The archive file, for reading members' data with pread; -1 when not open.
    int FileDescriptor() const { return file_ == nullptr ? -1 : fileno(file_); }

    // The raw bytes of the file from offset (for copying a member as it is); false when short.
    bool ReadRaw(std::uint64_t offset, std::uint64_t length, std::string& out);

private:
    std::FILE* file_ = nullptr;
    _LHAInputStream* stream_ = nullptr;
    _LHAReader* reader_ = nullptr;
    std::uint64_t nextOffset_ = 0;
};

}  // namespace sorenta::lzh
