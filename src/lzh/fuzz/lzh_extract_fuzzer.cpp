// Extracts arbitrary bytes as an archive with the archiver's "e" into a folder two levels down in a
// private temporary folder, then checks that nothing was written anywhere but as a plain file right in
// that folder under a name that a member gives (no temporary file stayed), and that the report fits
// its buffer.
#include "lzh/Unlha.h"
#include "lzh/Crc16.h"
#include "lzh/Lh5Encoder.h"
#include "lzh/LhaReader.h"
#include "lzh/MemberName.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

namespace fs = std::filesystem;

fs::path g_root;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "lzh_extract_fuzzer: %s\n", what.c_str());
    std::abort();
}

void RemoveRoot()
{
    std::error_code error;
    if (!g_root.empty())
        fs::remove_all(g_root, error);
}

void PutLe16(std::string& out, std::size_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string& out, std::size_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, (value >> 16) & 0xFFFF);
}

std::size_t Le16(const std::uint8_t* at) { return static_cast<std::size_t>(at[0]) | (static_cast<std::size_t>(at[1]) << 8); }

std::size_t Le32(const std::uint8_t* at) { return Le16(at) | (Le16(at + 2) << 16); }

// Names and link targets that try to leave the folder, or to be something other than a plain file.
constexpr std::string_view kNames[] = {
    "page.htm", "../x", "/abs", "a\\..\\b", "..\\..\\c", "..", ".", "", "sub/", "lnk|../../outside",
    "lnk|/tmp", std::string_view("nul\0name", 8), "\x95\x5c.htm", "dir\\", "a/../../../y",
};

struct Member {
    std::string method;  // "-lh0-", "-lh5-" or "-lhd-"
    std::string name;
    std::string folder;  // level 2 only: the folder extension (0xFF between folders)
    std::string data;    // the original bytes
    int level = 2;
    bool unixSymlinkMode = false;
};

// One member in the header level asked for, its header checksum or CRC right.
std::string EncodeMember(const Member& member)
{
    const std::string packed = member.method == "-lh5-" ? sorenta::lzh::EncodeLh5(member.data) : member.data;
    const std::uint16_t crc = sorenta::lzh::Crc16(member.data.data(), member.data.size());
    std::string h;
    if (member.level == 0 || member.level == 1) {
        h.push_back(0);  // header size, set below
        h.push_back(0);  // checksum, set below
        h += member.method;
        // Level 1: a Unix mode extension after the base header, counted in the compressed size.
        std::string extensions;
        if (member.level == 1 && member.unixSymlinkMode) {
            extensions.push_back(0x50);
            PutLe16(extensions, 0xA1FF);
            PutLe16(extensions, 0);  // no more extensions
        }
        PutLe32(h, packed.size() + extensions.size());
        PutLe32(h, member.data.size());
        PutLe32(h, 0x4A210000);  // an MS-DOS time stamp
        h.push_back(0x20);
        h.push_back(static_cast<char>(member.level));
        const std::string name = member.name.substr(0, 200);
        h.push_back(static_cast<char>(name.size()));
        h += name;
        PutLe16(h, crc);
        if (member.level == 1) {
            h.push_back('U');
            PutLe16(h, extensions.size());
        }
        // The header size leaves out the two bytes in front and, at level 1, the extensions.
        const std::size_t size = h.size() - 2;
        h[0] = static_cast<char>(size);
        unsigned sum = 0;
        for (std::size_t i = 2; i < 2 + size; ++i)
            sum += static_cast<unsigned char>(h[i]);
        h[1] = static_cast<char>(sum & 0xFF);
        return h + extensions + packed;
    }
    PutLe16(h, 0);
    h += member.method;
    PutLe32(h, packed.size());
    PutLe32(h, member.data.size());
    PutLe32(h, 1700000000);
    h.push_back(0x20);
    h.push_back(2);
    PutLe16(h, crc);
    h.push_back('U');
    auto extension = [&h](int type, std::string_view bytes) {
        PutLe16(h, 3 + bytes.size());
        h.push_back(static_cast<char>(type));
        h += bytes;
    };
    extension(0x00, std::string(2, '\0'));
    extension(0x01, member.name);
    if (!member.folder.empty())
        extension(0x02, member.folder);
    if (member.unixSymlinkMode)
        extension(0x50, std::string("\xff\xa1", 2));
    PutLe16(h, 0);
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>((h.size() >> 8) & 0xFF);
    const std::uint16_t headerCrc = sorenta::lzh::Crc16(h.data(), h.size());
    h[27] = static_cast<char>(headerCrc & 0xFF);
    h[28] = static_cast<char>(headerCrc >> 8);
    return h + packed;
}

// A fresh archive of a few members whose names and kinds come from the lists above.
std::string MakeArchive(std::minstd_rand& random)
{
    static constexpr std::string_view kMethods[] = {"-lh0-", "-lh5-", "-lhd-"};
    std::string archive;
    const unsigned count = 1 + random() % 4;
    for (unsigned i = 0; i < count; ++i) {
        Member member;
        member.method = std::string(kMethods[random() % 3]);
        member.name = std::string(kNames[random() % std::size(kNames)]);
        member.level = static_cast<int>(random() % 3);
        member.unixSymlinkMode = random() % 4 == 0;
        if (member.level == 2 && random() % 3 == 0)
            member.folder = random() % 2 == 0 ? std::string("..\xff..\xff", 6) : std::string("\xff" "etc\xff", 5);
        if (member.method != "-lhd-") {
            const std::string piece = "<td>" + std::to_string(random() % 1000) + "番組</td>";
            const unsigned repeats = random() % 50;
            for (unsigned k = 0; k < repeats; ++k)
                member.data += piece;
        }
        archive += EncodeMember(member);
    }
    if (random() % 2 == 0)
        archive.push_back('\0');
    return archive;
}

// Sets the checksum (levels 0, 1) or header CRC (level 2) of every member that can be walked to, so
// that changed names and sizes reach the reader instead of being refused at the header check.
void RepairHeaders(std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    while (at + 24 <= size && data[at] != 0) {
        std::uint8_t* h = data + at;
        const int level = h[20];
        if (level == 0 || level == 1) {
            const std::size_t headerSize = h[0];
            if (at + 2 + headerSize > size)
                return;
            unsigned sum = 0;
            for (std::size_t i = 2; i < 2 + headerSize; ++i)
                sum += h[i];
            h[1] = static_cast<std::uint8_t>(sum & 0xFF);
            at += 2 + headerSize + Le32(h + 7);
        } else if (level == 2) {
            const std::size_t headerSize = Le16(h);
            if (headerSize < 26 || at + headerSize > size)
                return;
            // The common extension, when it comes first, holds the header CRC.
            std::size_t next = Le16(h + 24);
            if (next >= 5 && 26 + next <= headerSize && h[26] == 0x00) {
                h[27] = 0;
                h[28] = 0;
                const std::uint16_t crc = sorenta::lzh::Crc16(h, headerSize);
                h[27] = static_cast<std::uint8_t>(crc & 0xFF);
                h[28] = static_cast<std::uint8_t>(crc >> 8);
            }
            at += headerSize + Le32(h + 7);
        } else {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (fs::temp_directory_path() / "lzh-extract-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("cannot make a temporary folder");
    g_root = pattern;
    std::atexit(RemoveRoot);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::minstd_rand random(seed);
    if (size == 0 || random() % 4 == 0) {
        const std::string archive = MakeArchive(random);
        if (archive.size() <= maxSize) {
            std::memcpy(data, archive.data(), archive.size());
            return archive.size();
        }
    }
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (random() % 4 != 0)
        RepairHeaders(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path media = g_root / "media";
    const fs::path archive = media / "fuzzed.lzh";
    const fs::path box = g_root / "box";
    const fs::path store = box / "store";
    std::error_code error;
    fs::remove_all(box, error);
    fs::create_directories(store);
    fs::create_directories(media);
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            Fail("cannot write the archive");
    }

    const std::string line = "e \"" + archive.string() + "\" \"" + store.string() + "/\"";
    char report[64];
    std::memset(report, 'x', sizeof report);
    sorenta::Unlha(nullptr, line.c_str(), report, sizeof report);
    if (std::memchr(report, '\0', sizeof report) == nullptr)
        Fail("the report does not end within its buffer");

    // The names that the archive's file members may be extracted under; a leftover temporary file,
    // or anything made from a name the extraction should have refused, is not among them.
    std::set<std::string> names;
    {
        sorenta::lzh::LhaReader reader;
        sorenta::lzh::MemberInfo member;
        if (reader.Open(archive))
            while (reader.Next(member))
                if (!member.isDirectoryOrLink && !member.nameHasNul)
                    if (const auto name = sorenta::lzh::ExtractionName(member.storedName))
                        names.insert(*name);
    }
    for (auto it = fs::recursive_directory_iterator(g_root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        if (path == media || path == archive || path == box || path == store)
            continue;
        if (path.parent_path() != store)
            Fail("written outside the folder: " + path.string());
        if (!it->is_regular_file() || it->is_symlink())
            Fail("not a plain file: " + path.string());
        if (!names.contains(path.filename().string()))
            Fail("a file that no member names: " + path.string());
    }
    return 0;
}
