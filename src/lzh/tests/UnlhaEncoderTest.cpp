/*
 * Tests the encoder from its parts up to whole archives: first the checksum and the Huffman
 * lengths and codes, then archives built from a folder of prepared files and unpacked by three
 * different readers, and last the size field of a member header. The archive tests share a fixture
 * that writes the inputs to disk. Those that run an outside command generate the inputs a second
 * time to compare, so the generator must give the same bytes on each call; they skip themselves
 * where the command is not installed.
 */
#include "lzh/AddToArchive.h"
#include "lzh/Crc16.h"
#include "lzh/ExtractArchive.h"
#include "lzh/HuffmanCode.h"
#include "lzh/LhaReader.h"
#include "lzh/MemberHeader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace sorenta::lzh {
namespace {

TEST(Crc16, MatchesTheArchiveChecksum)
{
    // 0xBB3D is the well-known check value of CRC-16/ARC for these nine digits.
    EXPECT_EQ(Crc16("123456789", 9), 0xBB3D);
    EXPECT_EQ(Crc16("", 0), 0);
    // Eight bytes at a time and one at a time agree.
    std::string data(1000, '\0');
    // 7 is odd, so the low byte of i * 7 + 3 takes all 256 values before it repeats, and 1000
    // bytes cover every one.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    std::uint16_t stepwise = 0;
    for (char c : data)
        stepwise = UpdateCrc16(stepwise, &c, 1);
    EXPECT_EQ(Crc16(data.data(), data.size()), stepwise);
}

// Adds up the share of the code space that the lengths take, scaled by 2^limit to stay in whole
// numbers. A complete code gives exactly 2^limit: lengths 1, 2, 2 with limit 16 give 32768 + 16384
// + 16384 = 65536. A smaller sum leaves bit patterns unused, and a larger one cannot be
// prefix-free. Lengths above the limit would make the shift negative, so they must not be passed
// in.
std::uint64_t KraftSum(const std::vector<std::uint8_t>& lengths, int limit)
{
    std::uint64_t sum = 0;
    for (std::uint8_t len : lengths)
        if (len != 0)
            sum += std::uint64_t{1} << (limit - len);
    return sum;
}

TEST(HuffmanLengths, CompleteCodesWithinTheLimit)
{
    // Fibonacci frequencies make the deepest unlimited tree; the limit must fold it back.
    std::vector<std::uint32_t> fibonacci(40);
    fibonacci[0] = fibonacci[1] = 1;
    for (std::size_t i = 2; i < fibonacci.size(); ++i)
        fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    struct Case {
        const char* what;
        std::vector<std::uint32_t> frequencies;
    };
    for (const Case& c : {Case{"two symbols", {5, 0, 9}}, Case{"even", std::vector<std::uint32_t>(510, 3)},
                          Case{"fibonacci", fibonacci}}) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> lengths = HuffmanLengths(c.frequencies, 16);
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            EXPECT_LE(lengths[s], 16);
            // Length 0 stands for "no code", so it must appear for exactly the symbols that never
            // occur.
            EXPECT_EQ(lengths[s] == 0, c.frequencies[s] == 0) << s;
        }
        EXPECT_EQ(KraftSum(lengths, 16), std::uint64_t{1} << 16);
        // More frequent symbols never get longer codes.
        for (std::size_t a = 0; a < lengths.size(); ++a)
            for (std::size_t b = 0; b < lengths.size(); ++b)
                if (c.frequencies[a] > c.frequencies[b] && c.frequencies[b] != 0) {
                    // Symbols that never occur are left out, as their length 0 would fail the
                    // comparison; equal frequencies may differ in length.
                    EXPECT_LE(lengths[a], lengths[b]);
                }
    }
    // A single used symbol gets no code at all, which the loop above would reject, so it is
    // checked apart. A caller has to name that symbol by other means than its length.
    EXPECT_EQ(HuffmanLengths(std::vector<std::uint32_t>{0, 4, 0}, 16), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(HuffmanLengths, CanonicalCodesArePrefixFree)
{
    // Codes are given out by length, then by symbol. Symbol 5 has the only 2-bit code, 00; adding
    // one and a bit gives 010 for symbol 0, counting up to 110 for symbol 4; the same step then
    // gives 1110 and 1111.
    const std::vector<std::uint8_t> lengths{3, 3, 3, 3, 3, 2, 4, 4};
    const std::vector<std::uint16_t> codes = CanonicalCodes(lengths);
    EXPECT_EQ(codes[5], 0b00);
    EXPECT_EQ(codes[0], 0b010);
    EXPECT_EQ(codes[4], 0b110);
    EXPECT_EQ(codes[6], 0b1110);
    EXPECT_EQ(codes[7], 0b1111);
}

// Inputs that reach the encoder's corners: empty, one byte, runs longer than a match (long enough
// for blocks of one repeated code, whose trees name a single symbol), the whole alphabet,
// incompressible bytes, and text long enough for several blocks and the full window.
std::vector<std::pair<std::string, std::string>> EncoderInputs()
{
    // The fixed seed makes every call return the same bytes. The draws share one generator, so a
    // new draw in between changes all the inputs after it.
    std::mt19937 random(42);
    std::string noise(20000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string alphabet;
    for (int i = 0; i < 256; ++i)
        alphabet.push_back(static_cast<char>(i));
    std::string text;
    const char* words[] = {"番組", "ニュース", "<td>", "</td>", "天気", "映画", "\n", " ", "08:00", "<a href=\"/p/"};
    while (text.size() < 300000)
        text += words[random() % 10];
    // The second copy lies 9000 bytes behind the first and the last piece 8500 behind its source,
    // both beyond the 8192-byte window of -lh5-, so a match reaching that far back would not
    // decode.
    std::string farRepeats = noise.substr(0, 9000) + noise.substr(0, 9000) + noise.substr(500, 300);
    std::string shortRepeats;
    for (int i = 0; i < 5000; ++i)
        shortRepeats += std::string(1 + random() % 4, static_cast<char>('a' + random() % 3));
    // The names become file names in the fixture. "longrun" is 6291456 bytes, which takes 24576
    // matches even at the longest match length of 256.
    return {{"empty", ""},
            {"one", "x"},
            {"run", std::string(100000, 'a')},
            {"longrun", std::string(256 * 16384 * 3 / 2, 'b')},
            {"alphabet", alphabet + alphabet + alphabet},
            {"noise", noise},
            {"text", text},
            {"far", farRepeats},
            {"short", shortRepeats}};
}

class EncoderRoundTrip : public ::testing::Test {
protected:
    // Must stay the first member: the paths below are built from it, and members are initialized
    // in order of declaration.
    TempFolder temp;
    std::filesystem::path in = temp / "in";
    std::filesystem::path out = temp / "out";
    std::filesystem::path archive = temp / "test.lzh";

    void SetUp() override
    {
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(out);
        for (const auto& [name, bytes] : EncoderInputs())
            WriteFileBytes(in / name, bytes);
    }
};

TEST_F(EncoderRoundTrip, LiblhasaGivesBackEveryInput)
{
    const ArchiveResult added = AddToArchive(archive, in, "*");
    ASSERT_EQ(added.code, 0) << added.report;
    LhaReader reader;
    ASSERT_TRUE(reader.Open(archive));
    MemberInfo member;
    int members = 0;
    while (reader.Next(member)) {
        ++members;
        SCOPED_TRACE(member.storedName);
        // Looked up by stored name, so the order of members in the archive does not matter.
        const std::string expected = ReadFileBytes(in / member.storedName);
        std::string decoded;
        char buffer[4096];
        for (std::size_t got; (got = reader.Read(buffer, sizeof buffer)) != 0;)
            decoded.append(buffer, got);
        EXPECT_EQ(decoded.size(), expected.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of input.
        EXPECT_TRUE(decoded == expected);
        EXPECT_EQ(member.crc, Crc16(expected.data(), expected.size()));
        // Text shrinks; noise is stored as it is.
        if (member.storedName == "text" || member.storedName == "run") {
            EXPECT_EQ(member.method, "-lh5-");
        }
        if (member.storedName == "noise" || member.storedName == "empty") {
            EXPECT_EQ(member.method, "-lh0-");
        }
    }
    // The loop checks just the members it meets, so a dropped one would show up only in this
    // count.
    EXPECT_EQ(members, 9);
    EXPECT_TRUE(reader.EndedCleanly());
}

TEST_F(EncoderRoundTrip, TheLhasaCommandExtractsTheSameBytes)
{
    if (std::system("command -v lhasa >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lhasa is not installed";
    ASSERT_EQ(AddToArchive(archive, in, "*").code, 0);
    // The command unpacks into the current folder, hence the cd.
    const std::string command = "cd '" + out.string() + "' && lhasa xq '" + archive.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& [name, bytes] : EncoderInputs()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReadFileBytes(out / name) == bytes);
    }
}

// jlha reads archives with a decoder of its own, unlike the lhasa command, which shares liblhasa's.
TEST_F(EncoderRoundTrip, TheJlhaCommandExtractsTheSameBytesAndNames)
{
    if (std::system("command -v jlha >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jlha is not installed";
    // Names in code page 932 whose second byte is 0x5C; one member copied as it was by an update.
    WriteFileBytes(in / "ソ.htm", "so: its second byte is a backslash");
    WriteFileBytes(in / "番組表.htm", std::string(3000, 'x') + "表");
    ASSERT_EQ(AddToArchive(archive, in, "*.htm").code, 0);
    // With its source gone, the second run can only keep this member by copying it from the old
    // archive, while the other .htm file is packed again.
    std::filesystem::remove(in / "ソ.htm");
    ASSERT_EQ(AddToArchive(archive, in, "*").code, 0);

    const std::string command =
        "cd '" + out.string() + "' && LC_ALL=C.UTF-8 jlha xqy '" + archive.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> expected{"ソ.htm", "番組表.htm"};
    for (const auto& [name, bytes] : EncoderInputs()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReadFileBytes(out / name) == bytes);
        expected.push_back(name);
    }
    // std::string compares bytes as unsigned, so the Japanese names sort behind the ASCII ones.
    // Comparing whole lists also catches files that should not be there.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFolderEntries(out), expected);
    EXPECT_EQ(ReadFileBytes(out / "ソ.htm"), "so: its second byte is a backslash");
    EXPECT_EQ(ReadFileBytes(out / "番組表.htm"), std::string(3000, 'x') + "表");
}

TEST(MemberHeader, SizesOfWholeMultiplesOf256ArePadded)
{
    // 26 fixed + 5 common + 3 + name bytes: a 222-byte name makes 256.
    for (std::size_t nameLength : {221u, 222u, 223u}) {
        SCOPED_TRACE(nameLength);
        MemberHeader header;
        header.method = "-lh0-";
        header.name = std::string(nameLength, 'n');
        const std::string bytes = EncodeLevel2Header(header);
        // The size comes first in the header, low byte first, and a zero byte at the start of a
        // member marks the end of the archive. An unpadded 256-byte header would begin with 0x00
        // and hide the member.
        EXPECT_NE(bytes.size() & 0xFF, 0u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8), bytes.size());

        TempFolder temp;
        WriteFileBytes(temp / "a.lzh", bytes + std::string(1, '\0'));
        LhaReader reader;
        ASSERT_TRUE(reader.Open(temp / "a.lzh"));
        MemberInfo member;
        ASSERT_TRUE(reader.Next(member));
        EXPECT_EQ(member.storedName, header.name);
        // Had the padding not been counted in the header size, reading would go on from the wrong
        // byte here instead of at the end mark.
        EXPECT_FALSE(reader.Next(member));
        EXPECT_TRUE(reader.EndedCleanly());
    }
}

}  // namespace
}  // namespace sorenta::lzh
