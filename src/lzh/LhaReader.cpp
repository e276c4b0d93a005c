/*
 * Walks an LZH archive by pairing liblhasa's sequential decoding with direct access to the same
 * file. Open sets up the file, the input stream and the reader in that order; Next then yields a
 * member's header, and Read its decoded bytes. Next also advances a running offset that tells
 * where each raw header starts, and EndedCleanly compares this offset with the file size. ReadRaw
 * uses pread, so it leaves the position from which liblhasa reads untouched.
 */
#include "lzh/LhaReader.h"

#include "lzh/MemberName.h"

#include <cstring>
#include <lha_reader.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta::lzh {

LhaReader::~LhaReader()
{
    // Freed in the reverse order of creation, since the reader draws on the stream and the stream
    // on the file. An Open that failed midway leaves the later pointers null.
    if (reader_ != nullptr)
        lha_reader_free(reader_);
    if (stream_ != nullptr)
        lha_input_stream_free(stream_);
    if (file_ != nullptr)
        std::fclose(file_);
}

bool LhaReader::Open(const std::filesystem::path& archive)
{
    file_ = std::fopen(archive.c_str(), "rb");
    if (file_ == nullptr)
        return false;
    struct stat status {};
    // Only a regular file passes, because the file size and reads at an offset are needed later.
    if (fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    stream_ = lha_input_stream_from_FILE(file_);
    if (stream_ == nullptr)
        return false;
    reader_ = lha_reader_new(stream_);
    if (reader_ == nullptr)
        return false;
    // Directories are skipped by every user here; the plain policy hands each one over only once.
    lha_reader_set_dir_policy(reader_, LHA_READER_DIR_PLAIN);
    return true;
}

bool LhaReader::Next(MemberInfo& member)
{
    if (reader_ == nullptr)
        return false;
    LHAFileHeader* header = lha_reader_next_file(reader_);
    // Fake entries are repeats made by liblhasa with no bytes of their own in the archive;
    // counting them would push nextOffset_ too far.
    while (header != nullptr && lha_reader_current_is_fake(reader_))
        header = lha_reader_next_file(reader_);
    if (header == nullptr)
        return false;
    member = MemberInfo{};
    // liblhasa turns all-capital names of some systems into lower case and splits an old header's
    // name at the second byte of a code page 932 character; the raw header has the name as stored.
    if (std::optional<std::string> raw = RawHeaderStoredName(header->raw_data, header->raw_data_len)) {
        member.storedName = std::move(*raw);
    } else {
        if (header->path != nullptr)
            member.storedName = header->path;
        if (header->filename != nullptr)
            member.storedName += header->filename;
    }
    // strnlen keeps the read inside the fixed-size field even without a terminator.
    member.method.assign(header->compress_method, strnlen(header->compress_method, sizeof header->compress_method));
    member.isDirectoryOrLink = member.method == LHA_COMPRESS_TYPE_DIR || header->symlink_target != nullptr ||
                               header->filename == nullptr;
    member.nameHasNul = RawHeaderNameHasNul(header->raw_data, header->raw_data_len);
    member.length = header->length;
    member.compressedLength = header->compressed_length;
    member.crc = header->crc;
    member.modified = header->timestamp;
    member.offset = nextOffset_;
    member.rawHeader.assign(reinterpret_cast<const char*>(header->raw_data), header->raw_data_len);
    // The next header follows this member's data: a 40-byte header at 0 with 100 compressed bytes
    // puts it at 140.
    nextOffset_ += header->raw_data_len + header->compressed_length;
    return true;
}

std::size_t LhaReader::Read(void* buffer, std::size_t size)
{
    return reader_ == nullptr ? 0 : lha_reader_read(reader_, buffer, size);
}

bool LhaReader::EndedCleanly()
{
    if (file_ == nullptr)
        return false;
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0)
        return false;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (nextOffset_ == size)
        return true;
    // The last member claims more data than the file holds.
    if (nextOffset_ > size)
        return false;
    std::string mark;
    return ReadRaw(nextOffset_, 1, mark) && mark[0] == '\0';
}

bool LhaReader::ReadRaw(std::uint64_t offset, std::uint64_t length, std::string& out)
{
    if (file_ == nullptr)
        return false;
    out.resize(length);
    std::uint64_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fileno(file_), out.data() + done, length - done, static_cast<off_t>(offset + done));
        // pread may deliver less than asked, so the loop goes on from done. A result of 0 means
        // the file ends before length bytes; out is then only partly filled.
        if (got <= 0)
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace sorenta::lzh
