/*
 * Exercises the INI settings file at byte level: tests put raw bytes on disk and read through
 * SettingsFile, or write through it and compare the bytes left behind. Reading accepts CP932,
 * marked UTF-8 and marked UTF-16 with mixed line ends, while a write turns the whole file into
 * CP932 with CR LF. A write takes a lock file, prepares a temporary and renames it over the old
 * file, so a failed write must leave the old content intact. The last test holds that lock from a
 * second, stopped process.
 */
#include "model/SettingsFile.h"
#include "text/CodePage932.h"
#include "support/RunCliInProcess.h"
#include "support/StoppedRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {
namespace {

// The INI file itself: its names, texts and bytes are what is tested, so they stand here raw, not
// through the key table.
class SettingsFileTest : public ::testing::Test {
protected:
    // Goes around SettingsFile on purpose, so a test decides the exact bytes, marks and line ends
    // that are on disk.
    void WriteRaw(std::string_view bytes) { WriteFileBytes(path(), bytes); }
    std::string Raw() const { return ReadFileBytes(path()); }
    std::filesystem::path path() const { return SettingsFilePath(home.path()); }

    TempFolder home;
    // Members are initialised in the order of their declaration, and this one needs the path of
    // home, so home has to stand first.
    SettingsFile settings{SettingsFilePath(home.path())};
};

TEST_F(SettingsFileTest, LivesInTheProgramFolder)
{
    EXPECT_EQ(SettingsFilePath("/opt/getsorenta"), std::filesystem::path("/opt/getsorenta/iniSRT_V.ini"));
    EXPECT_EQ(SettingsFilePath("/"), std::filesystem::path("/iniSRT_V.ini"));
}

TEST_F(SettingsFileTest, MissingFileSectionOrKeyGiveTheDefault)
{
    // The default is tried at three depths: first no file at all, then a file without the section,
    // then a section without the key.
    EXPECT_EQ(settings.ReadIniInt("Past", "left", 4000), 4000);
    EXPECT_EQ(settings.ReadIniString("Past", "savelzhdir", "c:\\"), "c:\\");
    WriteRaw("[Past]\r\nleft=10\r\n");
    EXPECT_EQ(settings.ReadIniInt("Set", "left", 4000), 4000);
    EXPECT_EQ(settings.ReadIniInt("Past", "top", 2200), 2200);
    // Reading settings must not create the listing folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(home / "html"));
}

TEST_F(SettingsFileTest, ReadIniIntTakesTheLeadingNumber)
{
    struct Case {
        const char* stored;
        int expected;
    };
    // Text that does not start with a number gives 0, not the default; an empty value counts as
    // missing and gives 99. Surrounding quotes are taken off before the number is read, a blank
    // after the sign ends it, and values beyond the int range stop at its limits: 99999999999
    // becomes 2147483647.
    const Case cases[] = {
        {"1", 1},           {"  42  ", 42},    {"-15", -15},     {"+7", 7},       {"12abc", 12},
        {"word", 0},        {"True", 0},       {"- 5", 0},       {"", 99},        {"\"8\"", 8},
        {"99999999999", 2147483647},           {"-99999999999", -2147483647 - 1}, {"3.9", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteRaw(std::string("[Past]\r\nkey=") + c.stored + "\r\n");
        EXPECT_EQ(settings.ReadIniInt("Past", "key", 99), c.expected);
    }
}

TEST_F(SettingsFileTest, NamesMatchWithoutCaseAndFirstMatchWins)
{
    // The key before the first header belongs to no section, and the section appears twice in
    // different case.
    WriteRaw("; comment\r\n"
             "orphan=1\r\n"
             "[past]\r\n"
             "  LEFT  =  123  \r\n"
             "left=456\r\n"
             "quoted=\"a b \"\r\n"
             "single='x'\r\n"
             "unbalanced=\"x'\r\n"
             "[PAST]\r\n"
             "top=9\r\n");
    // Blanks around name and value are dropped, and the first of the two matching lines wins, so
    // 123 is read and not 456.
    EXPECT_EQ(settings.ReadIniInt("Past", "Left", 0), 123);
    // One matching pair of quotes is removed, and the blank inside it survives. An opening and a
    // closing quote of different kinds are no pair and stay part of the value.
    EXPECT_EQ(settings.ReadIniString("PAST", "quoted", ""), "a b ");
    EXPECT_EQ(settings.ReadIniString("Past", "single", ""), "x");
    EXPECT_EQ(settings.ReadIniString("Past", "unbalanced", ""), "\"x'");
    // The second [PAST] is never reached: the first matching section wins.
    EXPECT_EQ(settings.ReadIniInt("Past", "top", 2200), 2200);
    EXPECT_EQ(settings.ReadIniString("Past", "orphan", "none"), "none");
}

TEST_F(SettingsFileTest, WritesKeepOtherLinesAndPlaceNewKeys)
{
    // The lines end in a bare LF here, so the comparison below also shows that untouched lines get
    // CR LF.
    WriteRaw("; my notes\n"
             "[Past]\n"
             "left=1\n"
             "junk line\n"
             "top=2\n"
             "\n"
             "[Ken]\n"
             "tokyo=True\n");
    // The existing line is found without regard to case and keeps its own spelling, "left"; only
    // the value changes.
    ASSERT_TRUE(settings.WriteIniString("past", "LEFT", "4000"));
    // A new key goes behind the last filled line of its section, ahead of the blank line that
    // separates it from [Ken].
    ASSERT_TRUE(settings.WriteIniString("Past", "place", "8"));
    // A section that does not exist yet is appended at the end of the file.
    ASSERT_TRUE(settings.WriteIniString("Set", "top", "3000"));
    EXPECT_EQ(Raw(),
              "; my notes\r\n"
              "[Past]\r\n"
              "left=4000\r\n"
              "junk line\r\n"
              "top=2\r\n"
              "place=8\r\n"
              "\r\n"
              "[Ken]\r\n"
              "tokyo=True\r\n"
              "[Set]\r\n"
              "top=3000\r\n");
}

TEST_F(SettingsFileTest, CreatesTheFileOnFirstWrite)
{
    ASSERT_FALSE(std::filesystem::exists(path()));
    ASSERT_TRUE(settings.WriteIniString("Past", "place", "0"));
    EXPECT_EQ(Raw(), "[Past]\r\nplace=0\r\n");
    // Nothing but the file and its lock file is left in the folder (no temporary files).
    EXPECT_EQ(SortedFolderEntries(home.path()), (std::vector<std::string>{"iniSRT_V.ini", "iniSRT_V.ini.lock"}));
    // An ordinary file of the user, not the private mode of a temporary file.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the call above sets 0 and this one puts the old
    // value back at once.
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(path().c_str(), &status), 0);
    // With a mask of 022, for example, the file must have mode 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(SettingsFileTest, JapaneseTextIsStoredInCodePage932)
{
    const std::string name = "番組表～①髙";  // U+FF5E and NEC row 13 / IBM extension characters
    ASSERT_TRUE(settings.WriteIniString("Past", "scname-0", name));
    EXPECT_EQ(settings.ReadIniString("Past", "scname-0", ""), name);
    const std::string raw = Raw();
    // The expected bytes are the first five characters of the name at two bytes each. The search
    // below looks for the UTF-8 form of its first character.
    EXPECT_NE(raw.find("\x94\xD4\x91\x67\x95\x5C\x81\x60\x87\x40"), std::string::npos) << "CP932 bytes expected";
    EXPECT_EQ(raw.find("\xE7\x95\xAA"), std::string::npos) << "no UTF-8 in the file";
}

TEST_F(SettingsFileTest, CharactersCodePage932CannotHoldBecomeQuestionMarks)
{
    ASSERT_TRUE(settings.WriteIniString("Past", "scname-1", "a😀b한c"));
    // The emoji takes four bytes in UTF-8 and the Hangul letter three, yet each becomes a single
    // question mark.
    EXPECT_EQ(settings.ReadIniString("Past", "scname-1", ""), "a?b?c");
}

TEST_F(SettingsFileTest, Utf8FileWithByteOrderMarkIsReadAndRewrittenInCodePage932)
{
    WriteRaw("\xEF\xBB\xBF[Past]\r\nscname-0=天気予報\r\n");
    EXPECT_EQ(settings.ReadIniString("Past", "scname-0", ""), "天気予報");
    ASSERT_TRUE(settings.WriteIniString("Past", "place", "8"));
    // Writing one key re-encodes the whole file: the mark is gone and the untouched name is now
    // CP932 too.
    EXPECT_EQ(Raw(), Utf8ToCp932("[Past]\r\nscname-0=天気予報\r\nplace=8\r\n"));
}

// UTF-16 text with its byte-order mark, in either byte order.
std::string Utf16WithMark(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        // Shifting and masking make the result independent of the byte order of the machine. The
        // letter k, 0x006B, gives 00 6B in big-endian and 6B 00 in little-endian order.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(SettingsFileTest, LinesEndInCrLfLfOrALoneCrInEveryEncoding)
{
    struct Case {
        const char* name;
        std::string raw;
    };
    // All cases hold the same three values, so one set of expectations serves them; some leave out
    // the line break at the end of the file.
    const Case cases[] = {
        {"CR LF", "[Past]\r\nk=1\r\nj=2\r\n[Set]\r\nk=3\r\n"},
        {"LF", "[Past]\nk=1\nj=2\n[Set]\nk=3"},
        {"lone CR", "[Past]\rk=1\rj=2\r[Set]\rk=3\r"},
        {"mixed", "[Past]\r\nk=1\rj=2\n[Set]\rk=3\n"},
        {"UTF-8 mark, lone CR", "\xEF\xBB\xBF[Past]\rk=1\rj=2\r[Set]\rk=3"},
        {"UTF-16LE mark", Utf16WithMark(u"[Past]\r\nk=1\r\nj=2\r\n[Set]\r\nk=3\r\n", false)},
        {"UTF-16BE mark", Utf16WithMark(u"[Past]\r\nk=1\r\nj=2\r\n[Set]\r\nk=3\r\n", true)},
        {"UTF-16LE mark, lone CR", Utf16WithMark(u"[Past]\rk=1\rj=2\r[Set]\rk=3\r", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.raw);
        EXPECT_EQ(settings.ReadIniString("Past", "k", "none"), "1");
        EXPECT_EQ(settings.ReadIniString("Past", "j", "none"), "2");
        EXPECT_EQ(settings.ReadIniInt("Set", "k", 0), 3);
        ASSERT_TRUE(settings.WriteIniString("Past", "place", "8"));
        // Whatever the input looked like, one write brings it to the same bytes, with the new key
        // at the end of its section.
        EXPECT_EQ(Raw(), "[Past]\r\nk=1\r\nj=2\r\nplace=8\r\n[Set]\r\nk=3\r\n");
    }
}

TEST_F(SettingsFileTest, Utf16FileWithByteOrderMarkIsReadAndRewrittenInCodePage932)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The escape ends before x, which is no hexadecimal digit, so the value is the lone
        // surrogate D800 followed by the letter x.
        WriteRaw(Utf16WithMark(u"[Past]\r\nscname-0=天気予報\r\nscurl-0=\xD800x\r\n", bigEndian));
        EXPECT_EQ(settings.ReadIniString("Past", "scname-0", ""), "天気予報");
        // A lone surrogate is one unreadable character.
        EXPECT_EQ(settings.ReadIniString("Past", "scurl-0", ""), "?x");
        ASSERT_TRUE(settings.WriteIniString("Past", "place", "8"));
        // The rewrite makes the replacement permanent: the question mark is now stored in the
        // file.
        EXPECT_EQ(Raw(), Utf8ToCp932("[Past]\r\nscname-0=天気予報\r\nscurl-0=?x\r\nplace=8\r\n"));
    }
}

TEST_F(SettingsFileTest, ReadStringReturnsAtMost255BytesCutAtACharacter)
{
    const std::string ascii(300, 'a');
    ASSERT_TRUE(settings.WriteIniString("Past", "scurl-0", ascii));
    EXPECT_EQ(settings.ReadIniString("Past", "scurl-0", ""), std::string(255, 'a'));
    // The limit applies to reading; the file keeps all 300 characters.
    EXPECT_NE(Raw().find(ascii), std::string::npos) << "written whole";

    // 127 two-byte characters are 254 bytes; the 128th would cross 255 and is dropped whole.
    std::string kana;
    for (int i = 0; i < 130; ++i)
        kana += "あ";
    ASSERT_TRUE(settings.WriteIniString("Past", "scname-0", "x" + kana));
    // The limit counts CP932 bytes, not the UTF-8 bytes of the returned string: x and 127 kana
    // make 1 + 254 = 255, although the same text takes 382 bytes in UTF-8.
    std::string expected = "x";
    for (int i = 0; i < 127; ++i)
        expected += "あ";
    EXPECT_EQ(settings.ReadIniString("Past", "scname-0", ""), expected);
}

TEST_F(SettingsFileTest, LineBreaksCannotInjectKeys)
{
    // CR and LF each become one blank, hence the two blanks around [Ken] below. Written as they
    // are, they would start a real section with a key of its own.
    ASSERT_TRUE(settings.WriteIniString("Past", "scname-2", "Title\r\n[Ken]\r\ntokyo=True"));
    EXPECT_EQ(settings.ReadIniString("Ken", "tokyo", "False"), "False");
    EXPECT_EQ(settings.ReadIniString("Past", "scname-2", ""), "Title  [Ken]  tokyo=True");

    // A bracket, an equals sign or an empty or blank name would break the line format, so such a
    // name is refused both as section and as key.
    for (const char* badName : {"a]b", "a=b", "", "  "}) {
        SCOPED_TRACE(badName);
        EXPECT_FALSE(settings.WriteIniString(badName, "key", "v"));
        EXPECT_FALSE(settings.WriteIniString("Past", badName, "v"));
    }
    EXPECT_EQ(settings.ReadIniString("Past", "key", "none"), "none");

    // A key line that opens with "[" would read as a section header and hide the keys after it;
    // one that opens with ";" would read as a comment. Neither could be read back.
    ASSERT_TRUE(settings.WriteIniString("Past", "place", "8"));
    // The leading blank in " [x" does not help, because blanks before a line's text are ignored
    // when it is read.
    for (const char* badKey : {"[Ken", " [x", ";note"}) {
        SCOPED_TRACE(badKey);
        EXPECT_FALSE(settings.WriteIniString("Past", badKey, "v"));
    }
    EXPECT_EQ(settings.ReadIniInt("Past", "place", 0), 8);
    EXPECT_EQ(Raw().find("[Ken="), std::string::npos);
    // Inside a name both characters are harmless; just the first one decides how the line is read.
    ASSERT_TRUE(settings.WriteIniString("Past", "a[b;c", "v"));
    EXPECT_EQ(settings.ReadIniString("Past", "a[b;c", ""), "v");
}

TEST_F(SettingsFileTest, FailedWriteLeavesTheFileAsItWas)
{
    WriteRaw("[Past]\r\nplace=8\r\n");
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    // Without write permission on the folder no new file can be created in it, although the
    // settings file itself stays writable.
    ASSERT_EQ(chmod(home.path().c_str(), 0500), 0);
    EXPECT_FALSE(settings.WriteIniString("Past", "place", "9"));
    // The permission is given back before the checks, because the contents of the folder cannot be
    // removed without it.
    chmod(home.path().c_str(), 0700);
    EXPECT_EQ(Raw(), "[Past]\r\nplace=8\r\n");
}

TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplacedAndAWrittenFileKeepsItsMode)
{
    WriteRaw("[Past]\r\nplace=8\r\n");
    // A rename asks for write permission on the folder, not on the file it replaces, so the
    // read-only mode has to be respected explicitly.
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    EXPECT_FALSE(settings.WriteIniString("Past", "place", "9"));
    EXPECT_EQ(Raw(), "[Past]\r\nplace=8\r\n");

    ASSERT_EQ(chmod(path().c_str(), 0600), 0);
    ASSERT_TRUE(settings.WriteIniString("Past", "place", "9"));
    EXPECT_EQ(settings.ReadIniInt("Past", "place", 0), 9);
    struct stat status {};
    ASSERT_EQ(stat(path().c_str(), &status), 0);
    // The replacement is a new file, so the mode of the old one must be carried over; otherwise
    // private settings could become readable to others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, WriteThatCannotReplaceTheFileFailsAndLeavesNoTemporaryFile)
{
    // A folder where the file should be: the rename cannot replace it, even for root.
    std::filesystem::create_directory(path());
    WriteFileBytes(path() / "keep", "x");
    EXPECT_FALSE(settings.WriteIniString("Past", "place", "9"));
    EXPECT_EQ(ReadFileBytes(path() / "keep"), "x");
    // The first entry is the folder itself; beside it just the lock file may remain.
    EXPECT_EQ(SortedFolderEntries(home.path()), (std::vector<std::string>{"iniSRT_V.ini", "iniSRT_V.ini.lock"}));
}

TEST_F(SettingsFileTest, WriteIntoAMissingFolderFails)
{
    // A write does not create the missing parent folder, and a read there falls back to the
    // default.
    SettingsFile nowhere(home / "missing" / "iniSRT_V.ini");
    EXPECT_FALSE(nowhere.WriteIniString("Past", "place", "1"));
    EXPECT_EQ(nowhere.ReadIniInt("Past", "place", 5), 5);
}

// A writer stopped (not killed) while it holds the settings lock: the others give up after their
// patience, say which process holds the settings, and change nothing.
TEST_F(SettingsFileTest, AWriterStoppedWithTheLockIsNamedAndTheFileStaysAsItWas)
{
    WriteRaw("[Past]\r\nplace=8\r\n");
    // The second process stops in the middle of its write of place=9, with the lock still held.
    StoppedRun stopped({"--home", home.path().string(), "ini", "set", "Past", "place", "9"}, home / "stopped.err");
    ASSERT_TRUE(stopped.Stopped()) << ReadFileBytes(home / "stopped.err");
    const std::string holder = "プロセス番号 " + std::to_string(stopped.Pid());

    // The second argument shortens the patience, so that this test does not sit through the usual
    // wait.
    SettingsFile impatient(path(), 100);
    std::vector<std::string> reports;
    impatient.OnLockKept([&](const std::string& message) { reports.push_back(message); });
    const SettingsFile::WriteOutcome outcome = impatient.Write("Past", "left", "100");
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.lockMessage.starts_with("設定を保存できませんでした。\r\n")) << outcome.lockMessage;
    EXPECT_NE(outcome.lockMessage.find(holder), std::string::npos) << outcome.lockMessage;
    EXPECT_NE(outcome.lockMessage.find(path().string()), std::string::npos) << outcome.lockMessage;
    // The callback gets exactly the text that the outcome carries, and gets it once.
    EXPECT_EQ(reports, std::vector<std::string>{outcome.lockMessage});
    // While the same writer holds it, a copy's next write fails too, without a second message.
    const SettingsFile copy = impatient;
    // The copy knows that this holder has been reported already, so the failure stays silent
    // though the callback was copied along.
    EXPECT_FALSE(copy.WriteIniString("Past", "top", "200"));
    EXPECT_EQ(reports.size(), 1u);

    // The command-line tool waits its few seconds, prints the message and fails.
    const ProcessResult cli = RunCliInProcess({"--home", home.path().string(), "ini", "set", "Past", "left", "100"});
    EXPECT_EQ(cli.status, 1);
    // The tool prints the same message with plain LF line ends instead of CR LF.
    EXPECT_TRUE(cli.err.starts_with("設定を保存できませんでした。\n")) << cli.err;
    EXPECT_NE(cli.err.find(holder), std::string::npos) << cli.err;
    EXPECT_EQ(Raw(), "[Past]\r\nplace=8\r\n");

    // Once the holder is gone the lock is free again, and a later hold is reported anew.
    stopped.Kill();
    ASSERT_TRUE(impatient.WriteIniString("Past", "left", "100"));
    // The killed writer never reached its rename, so place is still 8 and not 9.
    EXPECT_EQ(impatient.ReadIniInt("Past", "place", 0), 8);
    EXPECT_EQ(impatient.ReadIniInt("Past", "left", 0), 100);
    StoppedRun again({"--home", home.path().string(), "ini", "set", "Past", "top", "1"}, home / "again.err");
    ASSERT_TRUE(again.Stopped());
    EXPECT_FALSE(impatient.WriteIniString("Past", "top", "2"));
    // Another process holds the lock now, and a write succeeded in between, so a second report is
    // due.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find("プロセス番号 " + std::to_string(again.Pid())), std::string::npos) << reports[1];
}

}  // namespace
}  // namespace sorenta
