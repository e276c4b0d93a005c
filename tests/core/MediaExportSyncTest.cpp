/*
 * Checks that a plain export to a medium has flushed its files and folders by the time the tool
 * ends with success. The tool runs as a separate process with a preloaded library that writes a
 * log of syncs; the log is parsed into a SyncLog, and the test compares its counts with the files
 * it put in the store. The same export runs twice, since folders that already exist take a
 * different path from new ones.
 */
#include "model/ListingStore.h"
#include "model/SettingsFile.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace sorenta {
namespace {

// What the command-line tool flushed during one run: how many times each file (or folder) was synced.
struct SyncLog {
    std::multiset<std::filesystem::path> fileFolders;  // the folder of each synced file
    // A set, so a folder synced several times still counts as 1, whereas the multiset above keeps
    // one entry for each file sync.
    std::set<std::filesystem::path> folders;
};

SyncLog RunLoggingSyncs(const std::vector<std::string>& arguments, ProcessResult& result)
{
    TempFolder scratch;
    // AddressSanitizer's runtime refuses to start when another library is loaded ahead of it, as
    // LD_PRELOAD does here; this option lifts that check. Options already in the environment are
    // kept in front of it.
    std::string sanitizer = "verify_asan_link_order=0";
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        sanitizer = std::string(options) + ":" + sanitizer;
    result = RunProgram("getsorenta-cli", arguments, {},
                        {"LD_PRELOAD=" + std::string(GETSORENTA_FSYNC_LOG_LIBRARY),
                         "FSYNC_LOG=" + (scratch / "log").string(), "ASAN_OPTIONS=" + sanitizer});
    // The log is read into memory here because the scratch folder lasts only as long as this
    // function.
    SyncLog log;
    std::istringstream lines(ReadFileBytes(scratch / "log"));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("file "))
            log.fileFolders.insert(std::filesystem::path(line.substr(5)).parent_path());
        else if (line.starts_with("folder "))
            log.folders.insert(line.substr(7));
    }
    return log;
}

TEST(MediaExportSync, ThePlainExportFlushesEveryCopyAndItsFolderBeforeItReports)
{
    TempFolder home;
    TempFolder usb;
    const std::vector<std::string> pages{"0820261229.htm", "0820261230.htm", "0120261230.htm"};
    const std::vector<std::string> images{"nhk.gif", "koe.gif"};
    for (const std::string& page : pages)
        WriteFileBytes(HtmlFolder(home.path()) / page, "page " + page);
    for (const std::string& image : images)
        WriteFileBytes(ImageFolder(home.path()) / image, "GIF89a" + image);
    // Paths are compared as text, so the expected ones start from the resolved folder, free of
    // symbolic links. Only the target is resolved, since Lumadata does not exist yet.
    const std::filesystem::path media = std::filesystem::canonical(usb.path()) / "Lumadata";

    // Made afresh, and again into the folders already there.
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "new folders" : "folders already there");
        ProcessResult result;
        const SyncLog log = RunLoggingSyncs({"--home", home.path().string(), "media-export", usb.path().string()}, result);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("に書き出しました"), std::string::npos) << result.out;
        // The count must match on the second run too, so files that are already on the medium have
        // to be synced again.
        EXPECT_EQ(log.fileFolders.count(media / "html"), pages.size());
        EXPECT_EQ(log.fileFolders.count(media / "image"), images.size());
        for (const std::filesystem::path& folder : {media / "html", media / "image", media})
            EXPECT_EQ(log.folders.count(folder), 1u) << folder;
        // The target's entry for the media folder, when this run made it.
        EXPECT_EQ(log.folders.count(media.parent_path()), fresh ? 1u : 0u);
        EXPECT_EQ(ReadFileBytes(media / "html" / pages[0]), "page " + pages[0]);
    }
}

}  // namespace
}  // namespace sorenta
