// The messages of a run that failed for want of space name the full folder below their usual text.
#include "ImportTestSite.h"
#include "import/ImportFailureMessage.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorenta {
namespace {

// The import below is given the same region as the text "8". The two must agree, or the site would
// serve pages other than those the tool asks for.
constexpr RegionIndex kTokyo = 8;

// The command-line tool, run with the folder full (the test library makes every write into a file
// directly in it fail with ENOSPC, as on a full disk).
ProcessResult RunWithFullFolder(const std::filesystem::path& full, const std::vector<std::string>& arguments)
{
    // AddressSanitizer stops a program at start when another library is loaded ahead of its
    // runtime, as LD_PRELOAD does here. This option turns that check off.
    std::string sanitizer = "verify_asan_link_order=0";
    // Options already in the environment are kept and ours is added after them, as in
    // "detect_leaks=0:verify_asan_link_order=0", because a later setting overrides an earlier one.
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        sanitizer = std::string(options) + ":" + sanitizer;
    return RunProgram("getsorenta-cli", arguments, {},
                      {"LD_PRELOAD=" + std::string(GETSORENTA_FULL_DISK_LIBRARY), "FULL_DISK_FOLDER=" + full.string(),
                       "ASAN_OPTIONS=" + sanitizer});
}

std::string WithoutCarriageReturns(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// The line break at the end belongs to the expected text, since the transfer test compares the
// whole error output.
std::string NoSpaceLine(const std::filesystem::path& folder)
{
    return "フォルダ「" + folder.string() + "」のディスクがいっぱいで、書き込めませんでした。\n";
}

TEST(FullDiskMessage, AnImportOntoAFullDiskSaysSoBelowTheConnectionMessage)
{
    TempFolder home;
    const SettingsFile settings(SettingsFilePath(home.path()));
    testing::TestSite site;
    // The tool runs as a process of its own, so the test site's address can reach it only through
    // the settings file in its home.
    ASSERT_TRUE(WriteSetting(settings, SettingKey::ListingsSite, site.Root()));
    const Date today{2026, 12, 30};
    // The site takes paths, not full addresses, so the root is cut off the front of each page
    // address.
    for (int hour : SlotStartHours)
        site.Set(SitePageAddress(settings, kTokyo, today, hour).substr(site.Root().size()),
                 testing::MakeSlotPage(hour, {"images/ch/nhk.gif"}));
    std::filesystem::create_directories(HtmlFolder(home.path()));

    const ProcessResult result = RunWithFullFolder(
        HtmlFolder(home.path()), {"--home", home.path().string(), "import", "--region", "8", "--today", "2026/12/30"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(WithoutCarriageReturns(ImportFailureMessage()) + "\n" + NoSpaceLine(HtmlFolder(home.path()))),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(HtmlFolder(home.path()) / LocalPageName(0, kTokyo, today)));
}

// The transfers to and from removable media, plain and compressed, each with one folder full.
TEST(FullDiskMessage, ATransferOntoAFullDiskNamesTheFullFolder)
{
    TempFolder home;  // a filled store
    WriteFileBytes(HtmlFolder(home.path()) / "0820261230.htm", std::string(100000, 'p'));
    WriteFileBytes(ImageFolder(home.path()) / "nhk.gif", "GIF89a nhk");
    TempFolder usb;
    const std::filesystem::path media = usb / "Lumadata";
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        TempFolder reader;
        // Export reads the setting from home and import reads it from reader, so both must be
        // switched alike.
        for (const TempFolder* folder : {&home, &reader})
            ASSERT_TRUE(WriteSettingTruth(SettingsFile(SettingsFilePath(folder->path())), SettingKey::CompressTransfer,
                                          compressed));
        const std::vector<std::string> exportTo{"--home", home.path().string(), "media-export", usb.path().string()};
        // Clears what the round before exported, so the compressed round does not find the plain
        // files.
        std::filesystem::remove_all(media);
        std::filesystem::create_directories(media / "html");
        // Only writes directly in the named folder fail. Plain pages go into "html" and the
        // archives into the media folder itself, so the folder to fill differs.
        const ProcessResult full = RunWithFullFolder(compressed ? media : media / "html", exportTo);
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "書き込みに失敗しました。\n" + NoSpaceLine(compressed ? media : media / "html"));
        // The same export again, now with room, gives the import below a complete source, so that
        // only its own full folder can make it fail.
        ASSERT_EQ(RunProgram("getsorenta-cli", exportTo).status, 0);

        std::filesystem::create_directories(ImageFolder(reader.path()));
        const ProcessResult read = RunWithFullFolder(
            ImageFolder(reader.path()), {"--home", reader.path().string(), "media-import", media.string()});
        EXPECT_EQ(read.status, 1);
        const std::string advice = compressed ? "読込みに失敗しました。\nLumadataフォルダの中に\nhtml.lzhとimage.lzhがあるか確認してください\n"
                                              : "読込みに失敗しました。\n";
        EXPECT_EQ(read.err, advice + NoSpaceLine(ImageFolder(reader.path())));
    }
}

}  // namespace
}  // namespace sorenta
