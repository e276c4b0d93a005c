/*
 * Drives the export of a store's pages and images to a medium and the import back from it, in
 * plain and compressed form. A scripted user interface stands in for the user: a test queues the
 * folder answers, runs a transfer, then compares the outcome, the texts shown, the remembered
 * folders and the bytes on disk. The fixture provides two stores, home as the usual source and
 * other as the usual destination, with usb between them as the medium. The form is chosen by a
 * setting in each store's own settings file, so a compressed round trip has to switch it on in
 * both.
 */
#include "model/ListingStore.h"
#include "lzh/Unlha.h"
#include "lzh/LhaReader.h"
#include "model/SettingsKeys.h"
#include "store/MediaPaths.h"
#include "store/MediaExport.h"
#include "store/MediaImport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

namespace sorenta {
namespace {

// Answers the folder picker from a queue and records what the export and import asked and showed.
class ScriptedTransferUi final : public MediaTransferUi {
public:
    // With no answer left it returns an empty string, which the transfers take as a cancelled
    // picker. Tests use this to cancel by queueing nothing.
    std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) override
    {
        prompts.push_back(prompt);
        startFolders.push_back(startFolder);
        events.push_back("choose");
        if (answers.empty())
            return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessage(const std::string& text) override
    {
        messages.push_back(text);
        events.push_back("message");
    }
    // Runs the work at once on the calling thread, so the files are in place when the transfer
    // returns, and whatever it reports afterwards is recorded behind "work".
    void RunWork(const std::function<void()>& work) override
    {
        events.push_back("work");
        work();
    }
    void StoreChanged() override { events.push_back("refresh"); }
    std::optional<bool> AskYesNo(const std::string& question) override
    {
        questions.push_back(question);
        events.push_back("ask");
        return yesNo;
    }

    // One answer is used up by each picker call, so two transfers in a row need two answers or a
    // refill in between.
    std::deque<std::string> answers;
    // The answer to every question; nullopt: nobody can answer (as on the command line).
    std::optional<bool> yesNo;
    std::vector<std::string> questions;
    // events holds the order across the different kinds of call; the other lists hold the texts
    // within one kind. They grow over several transfers unless the test starts a new object.
    std::vector<std::string> prompts, startFolders, messages, events;
};

// Maps each direct entry's name to its bytes, so two folders can be compared in one step whatever
// order the file system lists them in. A folder that cannot be opened gives an empty map and no
// exception, because the iterator is made with an error code.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
}

class MediaTransferTest : public ::testing::Test {
protected:
    // The order of these members matters: the paths are built from temp, and the settings files
    // from home and other, so each must be declared after what it uses.
    TempFolder temp;
    std::filesystem::path home = temp / "home";
    std::filesystem::path other = temp / "other";
    std::filesystem::path usb = temp / "usb";
    // Built once from the first value of home. A test that points home elsewhere needs a
    // SettingsFile of its own.
    SettingsFile settings{SettingsFilePath(home)};
    SettingsFile otherSettings{SettingsFilePath(other)};
    RememberedFolders folders;
    ScriptedTransferUi ui;

    void SetUp() override
    {
        // usb is made empty, without a Lumadata folder, so the export has to create that itself.
        for (const auto& folder : {HtmlFolder(home), ImageFolder(home), HtmlFolder(other), ImageFolder(other), usb})
            std::filesystem::create_directories(folder);
    }

    void FillStore()
    {
        // The many similar rows give the archiver several tens of kilobytes to pack. The second
        // page adds a tail so that the two differ, and a mix-up of their contents would show.
        std::string page = "<html>";
        for (int i = 0; i < 2000; ++i)
            page += "<tr><td>" + std::to_string(i % 24) + "時 番組</td></tr>";
        // Writes to whatever home names at the time of the call. The other store gets nothing, so
        // what turns up there later came from an import or from the test itself.
        WriteFileBytes(HtmlFolder(home) / "0820031113.htm", page);
        WriteFileBytes(HtmlFolder(home) / "0820031114.htm", page + "second day");
        WriteFileBytes(ImageFolder(home) / "logo.gif", "GIF89a logo");
        WriteFileBytes(ImageFolder(home) / "ji.gif", "GIF89a mark");
    }

    // ASSERT_TRUE in a helper leaves the helper, not the test that called it; the failure is still
    // recorded.
    void Compressed(const SettingsFile& file) { ASSERT_TRUE(WriteSetting(file, SettingKey::CompressTransfer, "1")); }

    // Joins plain text, not path parts, so a test controls each slash in the string that the
    // picker returns.
    std::string Usb(const std::string& rest = "") const { return usb.string() + rest; }
};

TEST(MediaPaths, TrailingNameCutAndNameCheck)
{
    struct Cut {
        const char* chosen;
        const char* target;
    };
    // The cut works on the text's end, not on whole path components: "/media/MyLumadata" becomes
    // "/media/My". Upper and lower case count, so LUMADATA stays. Slashes after the name go with
    // it, but a path without the name keeps its own, as "/media/usb/" does.
    for (const Cut& c : {Cut{"/media/usb/Lumadata", "/media/usb/"}, Cut{"/media/usb", "/media/usb"},
                         Cut{"/media/MyLumadata", "/media/My"}, Cut{"/media/LUMADATA", "/media/LUMADATA"},
                         Cut{"/media/Lumadata/html", "/media/Lumadata/html"}, Cut{"/Lumadata", "/"},
                         Cut{"/media/usb/Lumadata/", "/media/usb/"}, Cut{"/media/usb/Lumadata//", "/media/usb/"},
                         Cut{"/media/MyLumadata/", "/media/My"}, Cut{"/media/usb/", "/media/usb/"},
                         Cut{"/Lumadata/", "/"}, Cut{"/", "/"}}) {
        EXPECT_EQ(CutTrailingMediaFolderName(c.chosen), c.target) << c.chosen;
    }
    struct Check {
        const char* chosen;
        bool passes;
    };
    // The name may stand anywhere in the path, even inside a longer folder name, but its case must
    // match. This is looser than the cut above, which looks at the end only.
    for (const Check& c : {Check{"/media/Lumadata", true}, Check{"/media/", false}, Check{"/media/lumadata", false},
                           Check{"/media/Lumadata/html", true}, Check{"/media/old Lumadata copy", true}}) {
        EXPECT_EQ(PassesMediaNameCheck(c.chosen), c.passes) << c.chosen;
    }
    // A slash is added only when the first part does not already end in one; the root and
    // "/media/usb/" must not give a double slash.
    EXPECT_EQ(JoinPath("/", "Lumadata/html"), "/Lumadata/html");
    EXPECT_EQ(JoinPath("/media/usb/", "Lumadata"), "/media/usb/Lumadata");
    EXPECT_EQ(JoinPath("/media/usb", "Lumadata"), "/media/usb/Lumadata");
}

TEST_F(MediaTransferTest, PlainRoundTrip)
{
    FillStore();
    // One page that the source also has and one that it lacks: the import must replace the first
    // and keep the second.
    WriteFileBytes(HtmlFolder(other) / "0820031114.htm", "older copy");
    WriteFileBytes(HtmlFolder(other) / "0120031101.htm", "only here");

    ui.answers = {Usb()};
    EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    EXPECT_EQ(ui.prompts.at(0),
              "コピー先のフォルダ(Lumadataフォルダ、上位フォルダのどちらでも可)を指定して下さい。\r\n(オプション=圧縮なし)");
    // The message names the folder that 読 must be given.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"「" + Usb() + "」\r\nに書き出しました\r\n読み込む時は「" + Usb("/Lumadata")
                                                    + "」を指定してください"});
    // The chosen text had no trailing name to cut, so it is remembered unchanged, without a slash
    // at its end.
    EXPECT_EQ(folders.savedir, Usb());
    EXPECT_EQ(FilesOf(usb / "Lumadata" / "html"), FilesOf(HtmlFolder(home)));
    EXPECT_EQ(FilesOf(usb / "Lumadata" / "image"), FilesOf(ImageFolder(home)));

    ScriptedTransferUi reader;
    reader.answers = {Usb("/Lumadata")};
    RememberedFolders otherFolders;
    EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, reader), MediaTransferOutcome::Done);
    EXPECT_EQ(reader.prompts.at(0), "コピー元の「Lumadata」フォルダを指定して下さい。\r\n(オプション=圧縮なし)");
    // In the plain form the refresh comes before the message, so the store's view is already up to
    // date when the user reads it.
    EXPECT_EQ(reader.events, (std::vector<std::string>{"choose", "work", "refresh", "message"}));
    EXPECT_EQ(reader.messages, std::vector<std::string>{"「" + Usb("/Lumadata") + "」\r\nから読み込みました"});
    EXPECT_EQ(otherFolders.loaddir, Usb("/Lumadata"));
    // Same names replaced, stored pages that the source lacks kept.
    std::map<std::string, std::string> expected = FilesOf(HtmlFolder(home));
    // The expected set starts as the source's pages, so "older copy" must have given way to the
    // source's 0820031114.htm, and only the page unknown to the source is added.
    expected["0120031101.htm"] = "only here";
    EXPECT_EQ(FilesOf(HtmlFolder(other)), expected);
    EXPECT_EQ(FilesOf(ImageFolder(other)), FilesOf(ImageFolder(home)));
}

TEST_F(MediaTransferTest, CompressedRoundTrip)
{
    FillStore();
    Compressed(settings);
    Compressed(otherSettings);
    ui.answers = {Usb("/Lumadata")};
    EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    EXPECT_EQ(ui.prompts.at(0), "圧縮ファイル(Lumadata.lzh)を保存するフォルダを指定して下さい\r\n(オプション=圧縮あり)");
    // The answer ended in Lumadata, which is cut while the slash before it stays. The compressed
    // form has its own remembered folder, and the plain one must stay empty.
    EXPECT_EQ(folders.savelzhdir, Usb("/"));
    EXPECT_EQ(folders.savedir, "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"「" + Usb("/") + "」\r\nに書き出しました\r\n読み込む時は「"
                                                    + Usb("/Lumadata") + "」を指定してください"});
    // Exactly the two archives: neither plain folders nor leftover working files may remain beside
    // them.
    EXPECT_EQ(FilesOf(usb / "Lumadata").size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(usb / "Lumadata" / "html.lzh"));
    EXPECT_TRUE(std::filesystem::exists(usb / "Lumadata" / "image.lzh"));

    ScriptedTransferUi reader;
    reader.answers = {Usb("/Lumadata")};
    RememberedFolders otherFolders;
    EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, reader), MediaTransferOutcome::Done);
    EXPECT_EQ(reader.prompts.at(0), "コピー元の「Lumadata」フォルダを指定して下さい。\r\n(オプション=圧縮あり)");
    // The compressed import leaves the refresh to the caller's end steps.
    EXPECT_EQ(reader.events, (std::vector<std::string>{"choose", "work", "message"}));
    EXPECT_EQ(reader.messages, std::vector<std::string>{"「" + Usb("/Lumadata") + "」\r\nから読み込みました"});
    EXPECT_EQ(otherFolders.loadlzhdir, Usb("/Lumadata"));
    EXPECT_EQ(FilesOf(HtmlFolder(other)), FilesOf(HtmlFolder(home)));
    EXPECT_EQ(FilesOf(ImageFolder(other)), FilesOf(ImageFolder(home)));
}

// The archiver is given the paths as they are, so no character of a folder's name can break them.
TEST_F(MediaTransferTest, CompressedRoundTripThroughFoldersNamedWithDoubleQuotes)
{
    const std::filesystem::path quotedHome = temp / "my \"home\"";
    // Quotes at the start, at the end and next to a space are the places where splitting a command
    // line by quotes would go wrong.
    const std::filesystem::path quotedOther = temp / "\"other\" \"";
    const std::filesystem::path media = usb / "a \"b\" c" / "Lumadata";
    // FillStore writes below home, so home has to be changed before it is called. The fixture's
    // settings still belong to the old path, hence the two settings files made below.
    home = quotedHome;
    for (const auto& folder : {HtmlFolder(quotedHome), ImageFolder(quotedHome), HtmlFolder(quotedOther),
                               ImageFolder(quotedOther), media.parent_path()})
        std::filesystem::create_directories(folder);
    FillStore();
    SettingsFile quotedSettings{SettingsFilePath(quotedHome)};
    SettingsFile quotedOtherSettings{SettingsFilePath(quotedOther)};
    Compressed(quotedSettings);
    Compressed(quotedOtherSettings);

    ui.answers = {media.string()};
    EXPECT_EQ(ExportToMedia(quotedHome, quotedSettings, folders, ui), MediaTransferOutcome::Done);
    // The slash before the closing bracket is the one left over when the trailing Lumadata is cut
    // from the answer.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"「" + media.parent_path().string() + "/」\r\nに書き出しました\r\n読み込む時は「"
                                                    + media.string() + "」を指定してください"});
    ScriptedTransferUi reader;
    reader.answers = {media.string()};
    RememberedFolders otherFolders;
    EXPECT_EQ(ImportFromMedia(quotedOther, quotedOtherSettings, otherFolders, reader), MediaTransferOutcome::Done);
    EXPECT_EQ(reader.messages, std::vector<std::string>{"「" + media.string() + "」\r\nから読み込みました"});
    EXPECT_EQ(FilesOf(HtmlFolder(quotedOther)), FilesOf(HtmlFolder(quotedHome)));
    EXPECT_EQ(FilesOf(ImageFolder(quotedOther)), FilesOf(ImageFolder(quotedHome)));
    // Two empty maps would be equal as well, so the count proves that the images really travelled.
    EXPECT_EQ(FilesOf(ImageFolder(quotedOther)).size(), 2u);
}

// The typed entry does what the two command lines do, and reports a missing archive or folder.
TEST(RunArchiver, AddsAndExtractsLikeTheCommandLines)
{
    TempFolder temp;
    WriteFileBytes(temp / "from" / "0820031113.htm", std::string(5000, 'p'));
    WriteFileBytes(temp / "from" / ".hidden", "not stored");
    // The archive is named without an ending here and .lzh is added to it, while the extraction
    // below is given the full name.
    const lzh::ArchiveResult added = RunArchiver(temp / "html", temp / "from", ArchiveOperation::kAddFolder);
    EXPECT_EQ(added.code, lzh::kArchiveOk) << added.report;
    ASSERT_TRUE(std::filesystem::exists(temp / "html.lzh"));
    const lzh::ArchiveResult extracted = RunArchiver(temp / "html.lzh", temp / "to", ArchiveOperation::kExtractFolder);
    EXPECT_EQ(extracted.code, lzh::kArchiveOk) << extracted.report;
    // The map must match exactly, which also shows that .hidden was left out of the archive. The
    // folder "to" did not exist before; the extraction made it.
    EXPECT_EQ(FilesOf(temp / "to"), (std::map<std::string, std::string>{{"0820031113.htm", std::string(5000, 'p')}}));

    // A missing archive and a missing source folder give the same code, so a caller has to know
    // from its own operation which one is meant.
    EXPECT_EQ(RunArchiver(temp / "none.lzh", temp / "to", ArchiveOperation::kExtractFolder).code, lzh::kArchiveCannotOpen);
    EXPECT_EQ(RunArchiver(temp / "x", temp / "no folder", ArchiveOperation::kAddFolder).code, lzh::kArchiveCannotOpen);
}

// The import stores a picture named in code page 932 under its UTF-8 name; on the medium the archive
// member carries the code page 932 name, and the import from the medium gives the UTF-8 name back.
TEST_F(MediaTransferTest, JapaneseImageNamesTravelAsCodePage932Members)
{
    FillStore();
    // The name is written as UTF-8 bytes so that the test does not depend on the encoding of the
    // source.
    WriteFileBytes(ImageFolder(home) / "\xE8\xA1\xA8.gif", "GIF89a hyo");
    Compressed(settings);
    Compressed(otherSettings);
    ui.answers = {Usb("/Lumadata")};
    ASSERT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    lzh::LhaReader reader;
    ASSERT_TRUE(reader.Open(usb / "Lumadata" / "image.lzh"));
    std::set<std::string> members;
    // Next fills in the member and returns false after the last one, which ends the loop.
    // storedName is compared as raw bytes.
    for (lzh::MemberInfo member; reader.Next(member);)
        members.insert(member.storedName);
    // The second byte of this character in code page 932 is 0x5C, the same as an ASCII backslash.
    // Code that takes each such byte for a path separator would break the name apart, which makes
    // it a telling example.
    EXPECT_TRUE(members.contains("\x95\x5C.gif"));
    EXPECT_FALSE(members.contains("\xE8\xA1\xA8.gif"));

    ScriptedTransferUi importUi;
    importUi.answers = {Usb("/Lumadata")};
    RememberedFolders otherFolders;
    ASSERT_EQ(ImportFromMedia(other, otherSettings, otherFolders, importUi), MediaTransferOutcome::Done);
    EXPECT_EQ(ReadFileBytes(ImageFolder(other) / "\xE8\xA1\xA8.gif"), "GIF89a hyo");
    EXPECT_EQ(FilesOf(ImageFolder(other)), FilesOf(ImageFolder(home)));
}

TEST_F(MediaTransferTest, ExportCutsTheTrailingNameExactly)
{
    FillStore();
    struct Case {
        // The picker's answer, the text then kept in savedir, and the folder that must hold the
        // copy.
        std::string chosen;
        std::string remembered;
        std::filesystem::path written;
    };
    std::filesystem::create_directories(usb / "LUMADATA");
    std::filesystem::create_directories(usb / "MyLumadata");
    // For example, usb/MyLumadata is cut to usb/My, which is remembered, and the copy goes to
    // usb/My/Lumadata, not into the folder that was picked. usb/LUMADATA is not cut, so it gets a
    // Lumadata folder inside.
    for (const Case& c : {Case{Usb("/Lumadata"), Usb("/"), usb / "Lumadata"}, Case{Usb(), Usb(), usb / "Lumadata"},
                          Case{Usb("/Lumadata/"), Usb("/"), usb / "Lumadata"},
                          Case{Usb("/MyLumadata"), Usb("/My"), usb / "My" / "Lumadata"},
                          Case{Usb("/LUMADATA"), Usb("/LUMADATA"), usb / "LUMADATA" / "Lumadata"}}) {
        SCOPED_TRACE(c.chosen);
        // Several cases write to usb/Lumadata. Clearing it first makes sure that the files found
        // belong to this case and not to an earlier one.
        std::filesystem::remove_all(c.written);
        // The cut leads to a folder that is not the one picked, so it has to be made here as the
        // target.
        if (c.written.parent_path() == usb / "My")
            std::filesystem::create_directories(usb / "My");
        ui.answers = {c.chosen};
        EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
        EXPECT_EQ(folders.savedir, c.remembered);
        EXPECT_EQ(FilesOf(c.written / "html"), FilesOf(HtmlFolder(home)));
    }
}

TEST_F(MediaTransferTest, EmptyStoreOrNoImagesShowNothing)
{
    ui.answers = {Usb()};
    // Even with nothing to copy the two folders are made on the medium, but the user sees no
    // message.
    EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::NothingToCopy);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(std::filesystem::is_directory(usb / "Lumadata" / "html"));
    EXPECT_TRUE(std::filesystem::is_directory(usb / "Lumadata" / "image"));

    WriteFileBytes(HtmlFolder(home) / "0820031113.htm", "page");
    ui.answers = {Usb()};
    // One page and no image still counts as nothing to copy, although the page itself is written.
    // The outcome therefore does not tell whether the medium was left unchanged.
    EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::NothingToCopy);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadFileBytes(usb / "Lumadata" / "html" / "0820031113.htm"), "page");

    // Importing from a folder inside the copy finds no html folder there and ends quietly.
    ui.answers = {Usb("/Lumadata/html")};
    EXPECT_EQ(ImportFromMedia(other, otherSettings, folders, ui), MediaTransferOutcome::NothingToCopy);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(folders.loaddir, Usb("/Lumadata/html"));
}

TEST_F(MediaTransferTest, CancelAndFailedChecksLeaveTheRememberedFolders)
{
    // Four different values, so that a start folder taken from the wrong field shows up. The
    // export starts from /s or /sz and the import from /l or /lz, depending on the form.
    folders = {"/s", "/l", "/sz", "/lz"};
    const RememberedFolders before = folders;
    for (int compressed : {0, 1}) {
        SCOPED_TRACE(compressed);
        ASSERT_TRUE(WriteSetting(settings, SettingKey::CompressTransfer, std::to_string(compressed)));
        // A new object has no answers queued, so both pickers below are cancelled, and its lists
        // start empty for this form.
        ui = ScriptedTransferUi{};
        EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Cancelled);
        EXPECT_EQ(ImportFromMedia(home, settings, folders, ui), MediaTransferOutcome::Cancelled);
        EXPECT_EQ(ui.startFolders, (compressed ? std::vector<std::string>{"/sz", "/lz"} : std::vector<std::string>{"/s", "/l"}));
        EXPECT_TRUE(ui.messages.empty());

        // The lower-case name fails the check. The refusal must come before the answer is
        // remembered, which the four comparisons below confirm.
        ui.answers = {Usb("/lumadata")};
        EXPECT_EQ(ImportFromMedia(home, settings, folders, ui), MediaTransferOutcome::WrongFolder);
        EXPECT_EQ(ui.messages, std::vector<std::string>{"フォルダ名が違います"});
        EXPECT_EQ(folders.loaddir, before.loaddir);
        EXPECT_EQ(folders.loadlzhdir, before.loadlzhdir);
        EXPECT_EQ(folders.savedir, before.savedir);
        EXPECT_EQ(folders.savelzhdir, before.savelzhdir);
    }
}

TEST_F(MediaTransferTest, CompressedImportNamesTheMissingArchive)
{
    Compressed(settings);
    std::filesystem::create_directories(usb / "Lumadata");
    ui.answers = {Usb("/Lumadata")};
    // Both archives are missing here, and the page archive is the one named, as it is looked for
    // first.
    EXPECT_EQ(ImportFromMedia(home, settings, folders, ui), MediaTransferOutcome::MissingArchive);
    // One zero byte is no usable archive, yet it is enough for the file to count as present. The
    // second try gets past html.lzh and stops at image.lzh, which shows that both files are looked
    // for before either is unpacked.
    WriteFileBytes(usb / "Lumadata" / "html.lzh", std::string(1, '\0'));
    ui.answers = {Usb("/Lumadata")};
    EXPECT_EQ(ImportFromMedia(home, settings, folders, ui), MediaTransferOutcome::MissingArchive);
    // The same ui served both tries, so its list holds one message from each, in order.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"html.lzhファイルがありません", "image.lzhファイルがありません"}));
    EXPECT_EQ(folders.loadlzhdir, "");
}

TEST_F(MediaTransferTest, ImportFromTheFolderAboveTheCopyOffersTheCopy)
{
    FillStore();
    ui.answers = {Usb()};
    ASSERT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    // Usb() was picked, so the path in the question is built by the import from that answer and
    // the name of the copy inside it.
    const std::string question = "フォルダ名が違います\r\nこの中の「" + Usb("/Lumadata") + "」から読み込みますか?";
    for (int compressed : {0, 1}) {
        SCOPED_TRACE(compressed);
        ASSERT_TRUE(WriteSetting(otherSettings, SettingKey::CompressTransfer, std::to_string(compressed)));
        if (compressed) {
            // The first pass reads the plain copy made above. For the second it is removed, so
            // that only the archives are there to be found.
            std::filesystem::remove_all(usb / "Lumadata");
            Compressed(settings);
            ui.answers = {Usb()};
            ASSERT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
        }
        // Declined: nothing is read, nothing more is said.
        ScriptedTransferUi declined;
        // An explicit no ends as Cancelled, while an unset yesNo ends as WrongFolder with a
        // message. The two cases must stay apart.
        declined.yesNo = false;
        declined.answers = {Usb()};
        RememberedFolders otherFolders;
        EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, declined), MediaTransferOutcome::Cancelled);
        EXPECT_EQ(declined.questions, std::vector<std::string>{question});
        EXPECT_TRUE(declined.messages.empty());
        EXPECT_TRUE(FilesOf(HtmlFolder(other)).empty());

        // Nobody to ask: the message names the folder to give.
        ScriptedTransferUi unanswered;
        unanswered.answers = {Usb()};
        EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, unanswered), MediaTransferOutcome::WrongFolder);
        EXPECT_EQ(unanswered.messages,
                  std::vector<std::string>{"フォルダ名が違います\r\n「" + Usb("/Lumadata") + "」を指定してください"});

        // Taken up: the copy inside is read and remembered.
        ScriptedTransferUi accepted;
        accepted.yesNo = true;
        accepted.answers = {Usb()};
        EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, accepted), MediaTransferOutcome::Done);
        // The path in the message and in the remembered folder is that of the copy inside, not the
        // folder that was picked, so the next import starts in the right place.
        EXPECT_EQ(accepted.messages.back(), "「" + Usb("/Lumadata") + "」\r\nから読み込みました");
        EXPECT_EQ(compressed ? otherFolders.loadlzhdir : otherFolders.loaddir, Usb("/Lumadata"));
        EXPECT_EQ(FilesOf(HtmlFolder(other)), FilesOf(HtmlFolder(home)));
        // Empties the store again, since the next pass begins by checking that a declined import
        // has left no pages there.
        std::filesystem::remove_all(HtmlFolder(other));
        std::filesystem::create_directories(HtmlFolder(other));
    }
    // A folder with no copy inside keeps the plain message.
    ScriptedTransferUi plain;
    // The ui would agree to any question, so the empty list of questions shows that none was
    // asked. The copy does exist at this point, but two levels down in usb/Lumadata; only the
    // folder directly inside the picked one is considered.
    plain.yesNo = true;
    plain.answers = {temp.path().string()};
    RememberedFolders otherFolders;
    EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, plain), MediaTransferOutcome::WrongFolder);
    EXPECT_EQ(plain.messages, std::vector<std::string>{"フォルダ名が違います"});
    EXPECT_TRUE(plain.questions.empty());
}

TEST_F(MediaTransferTest, ACopyOfTheOtherFormSaysWhichSettingReadsIt)
{
    FillStore();
    // A plain copy, read with 圧縮 on.
    ui.answers = {Usb()};
    ASSERT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    // Only the reading store's setting changes; the copy on the medium stays plain. The mismatch
    // is reported as WrongFolder, not as a missing archive.
    Compressed(otherSettings);
    ScriptedTransferUi reader;
    reader.answers = {Usb("/Lumadata")};
    RememberedFolders otherFolders;
    EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, reader), MediaTransferOutcome::WrongFolder);
    EXPECT_EQ(reader.messages, std::vector<std::string>{"「" + Usb("/Lumadata")
                                                        + "」には圧縮なしのデータ(htmlフォルダとimageフォルダ)があります。\r\n"
                                                          "読み込むには設定の「読み書きデータを圧縮する」の印を外してください"});

    // A compressed copy, read with 圧縮 off.
    std::filesystem::remove_all(usb / "Lumadata");
    Compressed(settings);
    ui.answers = {Usb()};
    ASSERT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    ASSERT_TRUE(WriteSetting(otherSettings, SettingKey::CompressTransfer, "0"));
    reader = ScriptedTransferUi{};
    reader.answers = {Usb("/Lumadata")};
    EXPECT_EQ(ImportFromMedia(other, otherSettings, otherFolders, reader), MediaTransferOutcome::WrongFolder);
    EXPECT_EQ(reader.messages, std::vector<std::string>{"「" + Usb("/Lumadata")
                                                        + "」には圧縮したデータ(html.lzhとimage.lzh)があります。\r\n"
                                                          "読み込むには設定の「読み書きデータを圧縮する」に印を付けてください"});
    // Checked once after both refusals: neither wrote a page or remembered a folder.
    EXPECT_TRUE(FilesOf(HtmlFolder(other)).empty());
    EXPECT_EQ(otherFolders.loaddir, "");
    EXPECT_EQ(otherFolders.loadlzhdir, "");
}

TEST_F(MediaTransferTest, FailuresAreReportedAsFailures)
{
    FillStore();
    // "Lumadata" as a file on the target: no folder can be made there, so nothing can be written.
    WriteFileBytes(usb / "Lumadata", "in the way");
    for (int compressed : {0, 1}) {
        SCOPED_TRACE(compressed);
        // Both forms need a Lumadata folder on the medium, so the same obstacle must lead to the
        // same outcome and message.
        ASSERT_TRUE(WriteSetting(settings, SettingKey::CompressTransfer, std::to_string(compressed)));
        ui = ScriptedTransferUi{};
        ui.answers = {Usb()};
        EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Failed);
        EXPECT_EQ(ui.messages, std::vector<std::string>{"書き込みに失敗しました。"});
    }

    // A damaged page archive: the three-line message, and the store keeps its earlier page.
    std::filesystem::remove(usb / "Lumadata");
    Compressed(settings);
    ui = ScriptedTransferUi{};
    ui.answers = {Usb()};
    ASSERT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    std::string archive = ReadFileBytes(usb / "Lumadata" / "html.lzh");
    // Into the compressed data of the first member, 0820031113.htm.
    const std::size_t at = archive.find("0820031113.htm") + 14 + 5 + 2 + 10;
    // XOR with a value other than zero always changes the byte, whatever it was, and the archive
    // keeps its length.
    archive[at] = static_cast<char>(archive[at] ^ 0x33);
    WriteFileBytes(usb / "Lumadata" / "html.lzh", archive);
    // An earlier page under the damaged member's name shows whether a failed extraction overwrites
    // what the store had.
    WriteFileBytes(HtmlFolder(other) / "0820031113.htm", "earlier");
    Compressed(otherSettings);
    ui = ScriptedTransferUi{};
    ui.answers = {Usb("/Lumadata")};
    EXPECT_EQ(ImportFromMedia(other, otherSettings, folders, ui), MediaTransferOutcome::Failed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               "読込みに失敗しました。\r\nLumadataフォルダの中に\r\nhtml.lzhとimage.lzhがあるか確認してください"});
    EXPECT_EQ(ReadFileBytes(HtmlFolder(other) / "0820031113.htm"), "earlier");
    // The damage to one member does not stop the next: the second page arrives although the import
    // as a whole is reported as Failed.
    EXPECT_EQ(ReadFileBytes(HtmlFolder(other) / "0820031114.htm"), ReadFileBytes(HtmlFolder(home) / "0820031114.htm"));

    // A plain import whose copies cannot land (the store's page folder is a file) says so.
    std::filesystem::remove_all(HtmlFolder(other));
    WriteFileBytes(HtmlFolder(other), "not a folder");
    ASSERT_TRUE(WriteSetting(otherSettings, SettingKey::CompressTransfer, "0"));
    ui = ScriptedTransferUi{};
    ui.answers = {Usb("/Lumadata")};
    // The plain folders are made beside the archives from above; with the setting at 0 the import
    // reads these.
    std::filesystem::create_directories(usb / "Lumadata" / "html");
    std::filesystem::create_directories(usb / "Lumadata" / "image");
    WriteFileBytes(usb / "Lumadata" / "html" / "0820031113.htm", "page");
    WriteFileBytes(usb / "Lumadata" / "image" / "logo.gif", "logo");
    EXPECT_EQ(ImportFromMedia(other, otherSettings, folders, ui), MediaTransferOutcome::Failed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"読込みに失敗しました。"});
    // The image arrives in spite of the failed page, so a failure on the pages does not end the
    // import early.
    EXPECT_EQ(ReadFileBytes(ImageFolder(other) / "logo.gif"), "logo");
}

TEST_F(MediaTransferTest, ReadsTheFormAfreshEachTime)
{
    FillStore();
    ui.answers = {Usb(), Usb()};
    EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    // The setting changes between two exports that use the same objects, so a form kept from the
    // first run would give a second plain copy and no archive.
    Compressed(settings);
    EXPECT_EQ(ExportToMedia(home, settings, folders, ui), MediaTransferOutcome::Done);
    // The second export leaves the first one's folders alone, so both forms lie side by side in
    // the same Lumadata folder.
    EXPECT_TRUE(std::filesystem::is_directory(usb / "Lumadata" / "html"));
    EXPECT_TRUE(std::filesystem::exists(usb / "Lumadata" / "html.lzh"));
    // Each form has recorded the folder in its own field, and the compressed run did not disturb
    // the plain one.
    EXPECT_EQ(folders.savedir, Usb());
    EXPECT_EQ(folders.savelzhdir, Usb());
}

}  // namespace
}  // namespace sorenta
