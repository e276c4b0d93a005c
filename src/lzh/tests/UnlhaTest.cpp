/*
 * Checks the archive command from its text line down to the bytes on disk. Two table tests cover
 * the line parser and the reduction of stored names to plain file names. Helper functions assemble
 * archive members byte by byte, so that headers with false sizes, wrong checksums, odd separators
 * or old levels can be fed to the reader and the extractor. The fixture gives each test its own
 * source, media and store folders and sends command lines through Unlha, while a few tests call
 * ExtractArchive directly to set the free space or the thread count. Results are judged by return
 * code, report text and the exact set of files left behind.
 */
#include "lzh/Unlha.h"
#include "files/FileLayer.h"
#include "lzh/Crc16.h"
#include "lzh/ExtractArchive.h"
#include "lzh/Lh5Encoder.h"
#include "lzh/LhaReader.h"
#include "lzh/MemberName.h"
#include "lzh/UnlhaCommandLine.h"
#include "support/TempFolder.h"
#include "text/CodePage932.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sys/statvfs.h>

namespace sorenta {
namespace {

using lzh::ParseUnlhaCommandLine;

// A line is a command letter and two quoted paths, with exactly one space between the parts and
// nothing after the last quote. Doubled spaces, a trailing space, a switch or a missing quote are
// each refused.
TEST(UnlhaCommandLine, AcceptsTheTwoFormsOnly)
{
    struct Case {
        const char* line;
        char command;  // 0 = refused
        const char* archive;
        const char* folder;
        const char* pattern;
    };
    for (const Case& c : {
             Case{R"(a "/m/Lumadata/html" "/p/html/*")", 'a', "/m/Lumadata/html", "/p/html", "*"},
             Case{R"(a "/m/x.lzh" "/*.htm")", 'a', "/m/x.lzh", "/", "*.htm"},
             Case{R"(e "/m/Lumadata/html.lzh" "/p/html/")", 'e', "/m/Lumadata/html.lzh", "/p/html", ""},
             Case{R"(e "/m/a b.lzh" "/p/html")", 'e', "/m/a b.lzh", "/p/html", ""},
             Case{R"(e "/m/a.lzh" "/")", 'e', "/m/a.lzh", "/", ""},
             Case{R"(x "/m/a.lzh" "/p/")", 0, "", "", ""},
             Case{R"(a  "/m/a" "/p/*")", 0, "", "", ""},
             Case{R"(a "/m/a"  "/p/*")", 0, "", "", ""},
             Case{R"(a "/m/a" "/p/*" )", 0, "", "", ""},
             Case{R"(a "/m/a" "/p/*" -r)", 0, "", "", ""},
             Case{R"(a /m/a "/p/*")", 0, "", "", ""},
             Case{R"(a "" "/p/*")", 0, "", "", ""},
             Case{R"(a "/m/a" "/p/")", 0, "", "", ""},
             Case{R"(a "/m/a" "*")", 0, "", "", ""},
             Case{R"(e "/m/a.lzh")", 0, "", "", ""},
             Case{R"(e "/m/a.lzh" "/p/)", 0, "", "", ""},
             Case{"", 0, "", "", ""},
         }) {
        SCOPED_TRACE(c.line);
        const auto parsed = ParseUnlhaCommandLine(c.line);
        if (c.command == 0) {
            EXPECT_FALSE(parsed.has_value());
            // A refused line must also come back as an error through the public entry point, here
            // with no report buffer at all.
            EXPECT_NE(Unlha(nullptr, c.line, nullptr, 0), 0);
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below dereference the optional and must not
        // run when it is empty.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->command, c.command);
        EXPECT_EQ(parsed->archive, c.archive);
        EXPECT_EQ(parsed->folder, c.folder);
        EXPECT_EQ(parsed->pattern, c.pattern);
    }
}

// Both kinds of slash separate folders, and what follows the last one is the name. It is refused
// when it is empty, "." or "..", or when it holds a NUL, so "../" and "x/.." give no name but
// "a\..\b" gives "b".
TEST(UnlhaMemberName, LastSegmentOnly)
{
    struct Case {
        std::string stored;
        std::optional<std::string> name;
    };
    for (const Case& c : {Case{"page.htm", "page.htm"}, Case{"dir/sub/page.htm", "page.htm"},
                          Case{"..\\..\\evil.htm", "evil.htm"}, Case{"a\\..\\b", "b"}, Case{"/abs", "abs"},
                          Case{"../", std::nullopt}, Case{"x/..", std::nullopt}, Case{".", std::nullopt},
                          Case{"", std::nullopt}, Case{std::string("a\0b", 3), std::nullopt},
                          // 0x95 0x5C is one character of code page 932 (表), not a folder separator.
                          Case{"\x95\x5c.gif", "表.gif"}, Case{"dir\\\x95\x5c.gif", "表.gif"},
                          Case{"\xe7\x95\xaa\xe7\xb5\x84.htm", "番組.htm"},
                          // A UTF-8 surrogate is no UTF-8: the bytes are read as code page 932, "?" where they are none.
                          Case{"\xed\xa0\x80.htm", Cp932ToUtf8("\xed\xa0\x80.htm")}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(lzh::ExtractionName(c.stored), c.name);
        if (c.name) {
            // Whatever encoding the stored bytes had, an accepted name leaves as UTF-8.
            EXPECT_TRUE(IsValidUtf8(*c.name));
        }
    }
}

// What a crafted member's header declares of the original file: its length and CRC-16.
struct DeclaredOriginal {
    std::uint32_t length;
    std::uint16_t crc;
};

// The bytes of a level-2 member with any extensions, for archives that our writer would never make.
// Unless declared otherwise, data is the original file, stored.
std::string CraftedMember(const std::string& method, const std::string& data,
                          const std::vector<std::pair<int, std::string>>& extensions, char os = 'U',
                          std::optional<DeclaredOriginal> original = std::nullopt)
{
    // Length and CRC are declared apart from the data, so a caller can make the header lie about
    // what the data yields. The packed size below is still the real one, which lets a reader find
    // the next member.
    if (!original)
        original = DeclaredOriginal{static_cast<std::uint32_t>(data.size()), lzh::Crc16(data.data(), data.size())};
    auto le16 = [](std::string& out, std::size_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto le32 = [&](std::string& out, std::size_t v) {
        le16(out, v & 0xFFFF);
        le16(out, v >> 16);
    };
    std::string h;
    le16(h, 0);
    h += method;
    le32(h, data.size());
    le32(h, original->length);
    le32(h, 1700000000);
    h.push_back(0x20);
    h.push_back(2);
    le16(h, original->crc);
    h.push_back(os);
    // Each extension is preceded by its size, which counts the type byte, the content and the
    // two-byte size that follows. This first one holds a two-byte header CRC: 1 + 2 + 2 = 5.
    le16(h, 5);
    h.push_back(0);
    // The CRC covers the header that contains it, so its place is remembered and filled with zero
    // until everything else is written.
    const std::size_t crcAt = h.size();
    le16(h, 0);
    for (const auto& [type, bytes] : extensions) {
        // For the name "page.htm" this writes 3 + 8 = 11: the type, eight bytes of name and the
        // next size field.
        le16(h, 3 + bytes.size());
        h.push_back(static_cast<char>(type));
        h += bytes;
    }
    // A next size of zero ends the chain of extensions.
    le16(h, 0);
    // The total counts these two bytes as well: a single name extension "page.htm" gives 29 + 11 +
    // 2 = 42. It has to be in place before the CRC is taken, since the CRC covers it.
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>(h.size() >> 8);
    const std::uint16_t crc = lzh::Crc16(h.data(), h.size());
    h[crcAt] = static_cast<char>(crc & 0xFF);
    h[crcAt + 1] = static_cast<char>(crc >> 8);
    return h + data;
}

// A stored level-0 or level-1 member; at level 1 the name may be given again in an extension.
std::string OldLevelMember(int level, const std::string& name, const std::string& data,
                           const std::string& extensionName = {})
{
    auto le16 = [](std::string& out, std::size_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    // The extension block is built first because both the packed size and the header's last field
    // depend on its length. For "EXT.GIF" it is 1 + 7 + 2 = 10 bytes, the closing zero size
    // included.
    std::string extensions;
    if (level == 1 && !extensionName.empty()) {
        extensions.push_back(0x01);
        extensions += extensionName;
        le16(extensions, 0);
    }
    std::string h = "-lh0-";
    // At level 1 the packed size counts the extensions along with the data. Only the low 16 bits
    // are written and the high half is zero, so data and extensions together must stay below 64
    // KB.
    le16(h, (data.size() + extensions.size()) & 0xFFFF);
    le16(h, 0);
    le16(h, data.size());
    le16(h, 0);
    le16(h, 0);
    le16(h, 0x4A21);
    h.push_back(0x20);
    h.push_back(static_cast<char>(level));
    // The name length takes one byte, and so does the header size written at the end. With 22
    // other bytes at level 0 and 25 at level 1, names must be no longer than 233 or 230 bytes.
    h.push_back(static_cast<char>(name.size()));
    h += name;
    le16(h, lzh::Crc16(data.data(), data.size()));
    if (level == 1) {
        h.push_back('U');
        // Size of the first extension, or zero when there is none.
        le16(h, extensions.size());
    }
    // The old levels protect the header with the low byte of a plain sum. Neither the sum nor the
    // size byte counts the two leading bytes: "LOGO.GIF" at level 0 gives a size of 22 + 8 = 30.
    unsigned sum = 0;
    for (char c : h)
        sum += static_cast<unsigned char>(c);
    return std::string(1, static_cast<char>(h.size())) + static_cast<char>(sum & 0xFF) + h + extensions + data;
}

std::string StoredFile(const std::string& name, const std::string& data)
{
    // No end mark is added, so several members can be joined; the caller appends one zero byte
    // after the last.
    return CraftedMember("-lh0-", data, {{0x01, name}});
}

std::set<std::string> FilesUnder(const std::filesystem::path& root)
{
    // Folders are listed too, not just files, so comparing the whole set also reveals a subfolder
    // that should not have been made.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files.insert(std::filesystem::relative(entry.path(), root).string());
    return files;
}

TEST(UnlhaMemberName, TakenFromTheRawHeader)
{
    // The name as the reader reports it is checked apart from the name used for extraction. A
    // slash inside a name extension becomes "_", whereas 0xFF in a folder extension becomes "/"
    // and one is supplied if it is missing at the end. The order of the two extensions does not
    // matter. A level-0 path keeps its raw bytes, and a level-1 name extension wins over the name
    // in the base header.
    struct Case {
        std::string member;
        std::string stored;
        std::optional<std::string> extracted;
    };
    for (const Case& c : {
             Case{CraftedMember("-lh0-", "x", {{0x01, "../x"}}), ".._x", ".._x"},
             Case{CraftedMember("-lh0-", "x", {{0x01, "f"}, {0x02, "d1\xff" "d2"}}), "d1/d2/f", "f"},
             Case{CraftedMember("-lh0-", "x", {{0x02, "DIR\xff"}, {0x01, "ABC.GIF"}}, 'M'), "DIR/ABC.GIF", "ABC.GIF"},
             Case{OldLevelMember(0, "DIR\\\x95\x5c.htm", "x"), "DIR\\\x95\x5c.htm", "表.htm"},
             Case{OldLevelMember(0, "LOGO.GIF", "x"), "LOGO.GIF", "LOGO.GIF"},
             Case{OldLevelMember(1, "\x83\x5c.htm", "x"), "\x83\x5c.htm", "ソ.htm"},
             Case{OldLevelMember(1, "base", "x", "EXT.GIF"), "EXT.GIF", "EXT.GIF"},
         }) {
        SCOPED_TRACE(c.stored);
        TempFolder temp;
        // The zero byte stands where the next header's size would be and marks the end of the
        // archive.
        WriteFileBytes(temp / "one.lzh", c.member + std::string(1, '\0'));
        lzh::LhaReader reader;
        ASSERT_TRUE(reader.Open(temp / "one.lzh"));
        lzh::MemberInfo member;
        ASSERT_TRUE(reader.Next(member));
        EXPECT_EQ(member.storedName, c.stored);
        EXPECT_EQ(lzh::ExtractionName(member.storedName), c.extracted);
    }
}

class UnlhaArchiveTest : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are initialised from it, in order of
    // declaration.
    TempFolder temp;
    std::filesystem::path source = temp / "source";
    std::filesystem::path media = temp / "media";
    // The store lies one level deeper than the other folders, so a file that escapes it by one
    // step lands in "box", where nothing else is put.
    std::filesystem::path store = temp / "box" / "store";

    void SetUp() override
    {
        std::filesystem::create_directories(source);
        std::filesystem::create_directories(media);
        std::filesystem::create_directories(store);
    }

    static std::int32_t Run(const std::string& line, std::string* report = nullptr)
    {
        // The buffer is not initialised, so reading it as a string relies on Unlha ending its
        // report with NUL on success and failure alike.
        char buffer[1024];
        const std::int32_t result = Unlha(nullptr, line.c_str(), buffer, sizeof buffer);
        if (report != nullptr)
            *report = buffer;
        return result;
    }

    std::string Add(const std::filesystem::path& archive, const std::filesystem::path& folder, const char* pattern = "*")
    {
        // Both paths are quoted, and the folder and pattern are joined with a slash as the parser
        // expects. The pattern "*" takes all that the command accepts.
        return "a \"" + archive.string() + "\" \"" + folder.string() + "/" + pattern + "\"";
    }
    std::string Extract(const std::filesystem::path& archive, const std::filesystem::path& folder)
    {
        return "e \"" + archive.string() + "\" \"" + folder.string() + "/\"";
    }
};

// Four of the seven entries count: the hidden file, the folder and the symbolic link are passed
// over. A.GIF and a.gif have to stay two members, so the test needs a file system that tells case
// apart.
TEST_F(UnlhaArchiveTest, AddAppendsTheExtensionAndTakesOrdinaryFilesOnly)
{
    WriteFileBytes(source / "0820031113.htm", "<html>page</html>");
    WriteFileBytes(source / "logo.gif", "GIF89a");
    WriteFileBytes(source / "A.GIF", "capital");
    WriteFileBytes(source / "a.gif", "small");
    WriteFileBytes(source / ".hidden", "secret");
    std::filesystem::create_directory(source / "folder");
    std::filesystem::create_symlink(source / "logo.gif", source / "link.gif");

    std::string report;
    ASSERT_EQ(Run(Add(media / "html", source), &report), 0) << report;
    // With no extension in the given name, ".lzh" is added and nothing is created under the bare
    // name.
    EXPECT_FALSE(std::filesystem::exists(media / "html"));
    ASSERT_TRUE(std::filesystem::exists(media / "html.lzh"));
    EXPECT_NE(report.find("4 added"), std::string::npos) << report;

    ASSERT_EQ(Run(Extract(media / "html.lzh", store)), 0);
    EXPECT_EQ(FilesUnder(store), (std::set<std::string>{"0820031113.htm", "A.GIF", "a.gif", "logo.gif"}));
    EXPECT_EQ(ReadFileBytes(store / "0820031113.htm"), "<html>page</html>");
    EXPECT_EQ(ReadFileBytes(store / "A.GIF"), "capital");
    EXPECT_EQ(ReadFileBytes(store / "a.gif"), "small");

    // A pattern picks files; a name with an extension is used as it is.
    ASSERT_EQ(Run(Add(media / "pages.arc", source, "*.htm")), 0);
    lzh::LhaReader reader;
    ASSERT_TRUE(reader.Open(media / "pages.arc"));
    lzh::MemberInfo member;
    ASSERT_TRUE(reader.Next(member));
    EXPECT_EQ(member.storedName, "0820031113.htm");
    EXPECT_FALSE(reader.Next(member));
}

TEST_F(UnlhaArchiveTest, AddReplacesMembersOfTheSameNameAndKeepsOthers)
{
    WriteFileBytes(source / "a.htm", "first a");
    WriteFileBytes(source / "b.htm", "first b");
    ASSERT_EQ(Run(Add(media / "html", source)), 0);
    // Removing a.htm from the source shows that an update keeps members whose file is gone. The
    // second run replaces b.htm and adds c.htm.
    std::filesystem::remove(source / "a.htm");
    WriteFileBytes(source / "b.htm", "second b, longer than the first");
    WriteFileBytes(source / "c.htm", "new c");
    ASSERT_EQ(Run(Add(media / "html", source)), 0);

    ASSERT_EQ(Run(Extract(media / "html.lzh", store)), 0);
    EXPECT_EQ(FilesUnder(store), (std::set<std::string>{"a.htm", "b.htm", "c.htm"}));
    EXPECT_EQ(ReadFileBytes(store / "a.htm"), "first a");
    EXPECT_EQ(ReadFileBytes(store / "b.htm"), "second b, longer than the first");
    // No temporary file stays beside the archive.
    EXPECT_EQ(FilesUnder(media), (std::set<std::string>{"html.lzh"}));
}

TEST_F(UnlhaArchiveTest, NamesAreStoredInCodePage932)
{
    WriteFileBytes(source / "番組表.htm", "x");
    ASSERT_EQ(Run(Add(media / "html", source)), 0);
    lzh::LhaReader reader;
    ASSERT_TRUE(reader.Open(media / "html.lzh"));
    lzh::MemberInfo member;
    ASSERT_TRUE(reader.Next(member));
    // The last character is stored as 0x95 0x5C, whose second byte equals a backslash. Extraction
    // must read the pair as one character, or the name would be cut down to ".htm".
    EXPECT_EQ(member.storedName, "\x94\xd4\x91\x67\x95\x5c.htm");
    ASSERT_EQ(Run(Extract(media / "html.lzh", store)), 0);
    EXPECT_TRUE(std::filesystem::exists(store / "番組表.htm"));
}

TEST_F(UnlhaArchiveTest, FailuresReportAndLeaveTheArchive)
{
    std::string report;
    // A source folder that does not exist is an error with a report, not an empty archive.
    EXPECT_NE(Run(Add(media / "html", temp / "missing"), &report), 0);
    EXPECT_FALSE(report.empty());
    EXPECT_NE(Run(Extract(media / "missing.lzh", store), &report), 0);
    EXPECT_NE(report.find("missing.lzh"), std::string::npos);

    // A damaged archive is not updated.
    WriteFileBytes(media / "bad.lzh", "this is not an archive");
    WriteFileBytes(source / "a.htm", "a");
    EXPECT_NE(Run(Add(media / "bad", source)), 0);
    EXPECT_EQ(ReadFileBytes(media / "bad.lzh"), "this is not an archive");
    EXPECT_NE(Run(Extract(media / "bad.lzh", store)), 0);

    // The report is cut to the buffer and always ends with NUL.
    char small[8];
    // Filling the buffer first makes the length check meaningful: zeros already lying in it cannot
    // pass for the terminator. Eight bytes leave room for seven characters and the NUL.
    std::memset(small, 'x', sizeof small);
    EXPECT_NE(Unlha(nullptr, "nonsense", small, sizeof small), 0);
    EXPECT_EQ(std::strlen(small), 7u);
    // A null line is refused, and a null buffer is not written to even though the size given is
    // 1024.
    EXPECT_NE(Unlha(nullptr, nullptr, nullptr, 1024), 0);
}

TEST_F(UnlhaArchiveTest, ExtractsArchivesOfAnotherArchiver)
{
    const std::filesystem::path data = std::filesystem::path(GETSORENTA_LZH_TEST_DATA);
    for (const char* name : {"lh5_level0.lzh", "lh5_level1.lzh", "lh5_level2.lzh", "lh6_level2.lzh", "lh7_level2.lzh",
                             "lh0_level2.lzh"}) {
        SCOPED_TRACE(name);
        // A new folder for each archive, so files from the previous one cannot satisfy the checks.
        TempFolder into;
        std::string report;
        ASSERT_EQ(Run(Extract(data / name, into.path()), &report), 0) << report;
        EXPECT_EQ(FilesUnder(into.path()), (std::set<std::string>{"short.txt", "page.htm", "mark.gif"}));
        // Comparing inside EXPECT_TRUE keeps the file contents out of a failure message, which
        // shows the file name instead.
        for (const char* file : {"short.txt", "page.htm", "mark.gif"})
            EXPECT_TRUE(ReadFileBytes(into / file) == ReadFileBytes(data / "files" / file)) << file;
    }
}

TEST_F(UnlhaArchiveTest, NamesOfAnotherArchiverKeepTheirCaseAndCodePage932Bytes)
{
    // The units that the files of the names archives repeat 200 times.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.GIF", "capital A "}, {"a.gif", "small a "}, {"LOGO.GIF", "GIF89a logo "},
        {"表.htm", "<p>表 hyou</p> "}, {"ソ.htm", "<p>ソ so</p> "}};
    const std::filesystem::path data = std::filesystem::path(GETSORENTA_LZH_TEST_DATA);
    for (const char* name : {"names_level0.lzh", "names_level1.lzh", "names_level2.lzh"}) {
        SCOPED_TRACE(name);
        lzh::LhaReader reader;
        ASSERT_TRUE(reader.Open(data / name));
        std::vector<std::string> stored;
        // Reads the names without extracting, so the raw code page 932 bytes and the order of
        // members are checked before any conversion.
        for (lzh::MemberInfo member; reader.Next(member);)
            stored.push_back(member.storedName);
        EXPECT_EQ(stored, (std::vector<std::string>{"A.GIF", "a.gif", "LOGO.GIF", "\x95\x5c.htm", "\x83\x5c.htm"}));

        TempFolder into;
        std::string report;
        ASSERT_EQ(Run(Extract(data / name, into.path()), &report), 0) << report;
        std::set<std::string> expected;
        for (const auto& [file, unit] : files) {
            expected.insert(file);
            std::string content;
            for (int i = 0; i < 200; ++i)
                content += unit;
            EXPECT_TRUE(ReadFileBytes(into / file) == content) << file;
        }
        EXPECT_EQ(FilesUnder(into.path()), expected);
    }
}

TEST_F(UnlhaArchiveTest, ALinkAlreadyInTheFolderIsReplacedNotFollowed)
{
    WriteFileBytes(temp / "outside.htm", "outside");
    // The link occupies the very name the archive will write. Opening that path for writing would
    // change outside.htm, so extraction has to put a new file in place of the link.
    std::filesystem::create_symlink(temp / "outside.htm", store / "page.htm");
    WriteFileBytes(media / "one.lzh", StoredFile("page.htm", "from the archive") + std::string(1, '\0'));

    ASSERT_EQ(Run(Extract(media / "one.lzh", store)), 0);
    EXPECT_EQ(ReadFileBytes(temp / "outside.htm"), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(store / "page.htm"));
    EXPECT_EQ(ReadFileBytes(store / "page.htm"), "from the archive");
}

TEST_F(UnlhaArchiveTest, ACorruptedMemberFailsAndLeavesTheEarlierFile)
{
    // The long run of one letter makes the member compress well, so that the byte changed below
    // lies in compressed data.
    WriteFileBytes(source / "page.htm", std::string(5000, 'p') + "the new page");
    WriteFileBytes(source / "other.htm", "other");
    ASSERT_EQ(Run(Add(media / "html", source)), 0);
    std::string archive = ReadFileBytes(media / "html.lzh");
    // Flip a byte in the compressed data of page.htm (the second member, sorted by name).
    const std::size_t at = archive.rfind("page.htm") + 8 + 5 + 2 + 4;
    ASSERT_LT(at, archive.size() - 2);
    // XOR with a value other than zero is certain to change the byte.
    archive[at] = static_cast<char>(archive[at] ^ 0x5A);
    WriteFileBytes(media / "html.lzh", archive);

    WriteFileBytes(store / "page.htm", "the earlier page");
    std::string report;
    EXPECT_NE(Run(Extract(media / "html.lzh", store), &report), 0);
    EXPECT_NE(report.find("page.htm"), std::string::npos) << report;
    // The earlier file survives because a member replaces it only after its checks pass. The
    // undamaged member before it is still extracted, and no temporary file remains.
    EXPECT_EQ(ReadFileBytes(store / "page.htm"), "the earlier page");
    EXPECT_EQ(ReadFileBytes(store / "other.htm"), "other");
    EXPECT_EQ(FilesUnder(store), (std::set<std::string>{"other.htm", "page.htm"}));

    // A cut-off archive fails too.
    WriteFileBytes(media / "short.lzh", archive.substr(0, archive.size() / 2));
    EXPECT_NE(Run(Extract(media / "short.lzh", store)), 0);
}

// Members whose few compressed bytes expand to a megabyte of zeros each.
std::string ZeroBomb(int members, std::uint32_t declared = 1 << 20)
{
    // The CRC is taken over the first declared bytes of this string, so declared must not exceed 1
    // << 20. With a smaller value it matches exactly what decoding yields when it stops at that
    // size.
    const std::string zeros(1 << 20, '\0');
    const std::string packed = lzh::EncodeLh5(zeros);
    std::string archive;
    for (int i = 0; i < members; ++i)
        archive += CraftedMember("-lh5-", packed, {{0x01, "bomb" + std::to_string(i) + ".htm"}}, 'U',
                                 DeclaredOriginal{declared, lzh::Crc16(zeros.data(), declared)});
    return archive + std::string(1, '\0');
}

TEST_F(UnlhaArchiveTest, ArchivesLargerThanTheFreeSpaceWriteNothing)
{
    WriteFileBytes(media / "bomb.lzh", ZeroBomb(3));
    // The archive itself is tiny, so a check based on its size on disk would let it through; the
    // declared sizes have to be added up.
    ASSERT_LT(std::filesystem::file_size(media / "bomb.lzh"), 4000u);
    WriteFileBytes(store / "bomb1.htm", "the earlier page");
    // Three members of 1,048,576 bytes make 3,145,728. One byte less must be refused, while
    // exactly that much is enough.
    constexpr std::uint64_t kNeeded = 3 << 20;
    struct Case {
        std::uint64_t free;
        bool extracted;
    };
    // The case that succeeds comes last, because the refused ones expect the store to hold nothing
    // but the earlier page.
    for (const Case& c : {Case{kNeeded - 1, false}, Case{0, false}, Case{kNeeded, true}}) {
        SCOPED_TRACE(c.free);
        lzh::ExtractOptions options;
        // Stands in for the real query and also checks that free space is asked for the target
        // folder.
        options.freeSpace = [&](const std::filesystem::path& folder) {
            EXPECT_EQ(folder, store);
            return std::optional<std::uint64_t>(c.free);
        };
        const lzh::ArchiveResult result = lzh::ExtractArchive(media / "bomb.lzh", store, options);
        if (!c.extracted) {
            EXPECT_EQ(result.code, lzh::kArchiveMemberFailed);
            EXPECT_NE(result.report.find("free space"), std::string::npos) << result.report;
            EXPECT_EQ(FilesUnder(store), (std::set<std::string>{"bomb1.htm"}));
            EXPECT_EQ(ReadFileBytes(store / "bomb1.htm"), "the earlier page");
            continue;
        }
        EXPECT_EQ(result.code, lzh::kArchiveOk) << result.report;
        EXPECT_EQ(FilesUnder(store), (std::set<std::string>{"bomb0.htm", "bomb1.htm", "bomb2.htm"}));
        EXPECT_TRUE(ReadFileBytes(store / "bomb2.htm") == std::string(1 << 20, '\0'));
    }

    // Against the real free space: members declaring 4 GB each, more of them than the folder can take.
    struct statvfs status {};
    ASSERT_EQ(statvfs(store.c_str(), &status), 0);
    const std::uint64_t free = static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    std::string huge;
    // The division rounds down, so one extra member covers the remainder and the second leaves a
    // margin. With 10,000,000,000 bytes free it gives 2 + 2 = 4 members declaring 17,179,869,180
    // bytes. At least two are made, so the sum never fits in 32 bits.
    for (std::uint64_t i = 0; i < free / 0xFFFFFFFFu + 2; ++i)
        huge += CraftedMember("-lh0-", "x", {{0x01, "huge" + std::to_string(i)}}, 'U', DeclaredOriginal{0xFFFFFFFFu, 0});
    WriteFileBytes(media / "huge.lzh", huge + std::string(1, '\0'));
    std::string report;
    EXPECT_EQ(Run(Extract(media / "huge.lzh", store), &report), 3);
    EXPECT_NE(report.find("free space"), std::string::npos) << report;
    // The files of the successful case above are still there and no member of the huge archive has
    // joined them.
    EXPECT_EQ(FilesUnder(store), (std::set<std::string>{"bomb0.htm", "bomb1.htm", "bomb2.htm"}));
}

TEST_F(UnlhaArchiveTest, NoMemberIsDecodedPastItsDeclaredSize)
{
    // The data would give a megabyte; the header declares 1000 bytes (and their CRC).
    WriteFileBytes(media / "short.lzh", ZeroBomb(1, 1000));
    std::string report;
    // Success is expected, since the CRC declared is that of the first 1000 zeros and not of the
    // whole megabyte.
    ASSERT_EQ(Run(Extract(media / "short.lzh", store), &report), 0) << report;
    EXPECT_EQ(std::filesystem::file_size(store / "bomb0.htm"), 1000u);
}

// The files of a folder with their bytes.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return contents;
}

TEST_F(UnlhaArchiveTest, ParallelExtractionGivesWhatSerialExtractionGives)
{
    std::vector<std::filesystem::path> archives;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(GETSORENTA_LZH_TEST_DATA)))
        if (entry.path().extension() == ".lzh")
            archives.push_back(entry.path());
    // Members of one name: the last good one stays, whatever finishes first.
    const std::string badCrc = CraftedMember("-lh0-", "third", {{0x01, "dup.htm"}}, 'U', DeclaredOriginal{5, 0});
    WriteFileBytes(media / "dups.lzh", StoredFile("dup.htm", "first") + StoredFile("dup.htm", "second") + badCrc +
                                           StoredFile("other.htm", "other") + std::string(1, '\0'));
    archives.push_back(media / "dups.lzh");
    // Many members, then damaged at spread-out places.
    for (int i = 0; i < 40; ++i) {
        std::string text;
        for (int k = 0; k < 200; ++k)
            text += "<td>" + std::to_string((k * 13 + i) % 101) + "番組</td>";
        WriteFileBytes(source / ("m" + std::to_string(i) + ".htm"), text);
    }
    ASSERT_EQ(Run(Add(media / "many", source)), 0);
    const std::string original = ReadFileBytes(media / "many.lzh");
    archives.push_back(media / "many.lzh");
    // The places run from the first seventh of the archive to 40 bytes before its end, so damage
    // falls on early, middle and late members.
    for (std::size_t at : {original.size() / 7, original.size() / 3, original.size() / 2, original.size() - 40}) {
        std::string damaged = original;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
        archives.push_back(media / ("damaged" + std::to_string(at) + ".lzh"));
        WriteFileBytes(archives.back(), damaged);
    }
    archives.push_back(media / "cut.lzh");
    WriteFileBytes(archives.back(), original.substr(0, original.size() * 2 / 3));

    for (const std::filesystem::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        std::map<std::string, std::string> contents[2];
        lzh::ArchiveResult results[2];
        for (int run = 0; run < 2; ++run) {
            TempFolder into;
            lzh::ExtractOptions options;
            // The first run uses one thread and serves as the reference for the second, which uses
            // eight. Each extracts into a new folder.
            options.threads = run == 0 ? 1 : 8;
            results[run] = lzh::ExtractArchive(archive, into.path(), options);
            contents[run] = FolderContents(into.path());
        }
        EXPECT_EQ(results[0].code, results[1].code);
        // Reports must match to the letter, so their text may not depend on which thread finishes
        // first.
        EXPECT_EQ(results[0].report, results[1].report);
        EXPECT_TRUE(contents[0] == contents[1]);
        // Equal runs could still both be wrong, so the surviving duplicate is checked by value as
        // well.
        if (archive.filename() == "dups.lzh") {
            EXPECT_EQ(contents[1]["dup.htm"], "second");
        }
    }
}

TEST_F(UnlhaArchiveTest, DamagedArchivesNeverWriteOutsideNorLeaveTemporaryFiles)
{
    // Several members, compressed and stored, then one byte at a time changed all over the archive.
    std::set<std::string> contents;
    for (int i = 0; i < 6; ++i) {
        std::string text;
        for (int k = 0; k < 300; ++k)
            text += "<td>" + std::to_string((k * 7 + i) % 97) + "番組</td>";
        // Members 0 and 3 are cut to 40 bytes. The cut may split a character, which does no harm
        // as contents are compared as bytes.
        if (i % 3 == 0)
            text = text.substr(0, 40);
        WriteFileBytes(source / ("m" + std::to_string(i) + ".htm"), text);
        contents.insert(text);
    }
    ASSERT_EQ(Run(Add(media / "html", source)), 0);
    const std::string original = ReadFileBytes(media / "html.lzh");
    // A fixed seed makes each run damage the same places, so a round named in a failure can be
    // repeated. The unsigned arithmetic wraps, and the shifts below drop the low bits, which vary
    // least in such a generator.
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    const std::filesystem::path outside = temp / "box";
    for (int round = 0; round < 300; ++round) {
        std::string damaged = original;
        const std::size_t at = (next() >> 8) % damaged.size();
        // The mask runs from 1 to 255 and never is 0, so each round really changes a byte.
        damaged[at] = static_cast<char>(damaged[at] ^ (1 + (next() >> 16) % 255));
        WriteFileBytes(media / "damaged.lzh", damaged);
        // Emptied for each round, so whatever is found afterwards was written by this extraction.
        std::filesystem::remove_all(store);
        std::filesystem::create_directories(store);
        // The result is not checked, because a changed byte may or may not make the extraction
        // fail. What counts is what it leaves on disk.
        Run(Extract(media / "damaged.lzh", store));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) {
            if (entry.path() == store)
                continue;
            // This rejects files beside the store as well as files in subfolders of it.
            ASSERT_EQ(entry.path().parent_path(), store) << "round " << round << ": " << entry.path();
            ASSERT_TRUE(entry.is_regular_file()) << entry.path();
            ASSERT_FALSE(IsProgramTemporaryName(entry.path().filename().string())) << entry.path();
            // A file that was written passed its checks: it is one of the originals.
            ASSERT_TRUE(contents.contains(ReadFileBytes(entry.path()))) << "round " << round << ": " << entry.path();
        }
    }
}

}  // namespace
}  // namespace sorenta
