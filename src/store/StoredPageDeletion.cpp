/*
 * Lists the stored pages of the html folder and deletes those a rule covers. A rule is first
 * reduced to one optional date, the last one to delete; an empty value sets no limit, so undated
 * names are covered too. Names may come from an earlier listing, so each file's type and
 * permissions are looked up again just before it is removed.
 */
#include "store/StoredPageDeletion.h"

#include "model/AddListItemUnique.h"
#include "model/ListingStore.h"
#include "files/FileSystem.h"
#include "files/TemporaryFiles.h"

#include <system_error>

namespace sorenta {

namespace {

// A name as the folder listing gives it: no separators, not "." or "..".
bool IsPlainFileName(const std::string& name)
{
    // Joining an absolute path to a folder with / drops the folder, and ".." climbs out of it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Deletes one ordinary file; a read-only file (no write permission for anyone) counts as one that
// cannot be deleted, so a page the user protected stays.
bool DeleteOrdinaryFile(const std::filesystem::path& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a symbolic link is no regular file here and
    // stays.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return false;
    using std::filesystem::perms;
    if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
        return false;
    // remove gives false without an error when the file is already gone, so such a file is not
    // counted.
    return std::filesystem::remove(path, error) && !error;
}

}  // namespace

StoredPages ListStoredPages(const std::filesystem::path& programFolder)
{
    StoredPages pages;
    pages.fileNames = ListOrdinaryFiles(HtmlFolder(programFolder));
    for (const std::string& name : pages.fileNames)
        if (const std::optional<Date> date = PageDate(name))
            AddListItemUnique(pages.dates, date->ToText());
    return pages;
}

std::optional<Date> LastDeletedDate(DeletionRule rule, const Date& today, const Date& chosen)
{
    switch (rule) {
    case DeletionRule::All:
        return std::nullopt;
    case DeletionRule::BeforeYesterday:
        // With today the 10th this gives the 8th, so pages of the 9th stay.
        return today.AddDays(-2);
    case DeletionRule::UpToDate:
        return chosen;
    }
    return std::nullopt;
}

std::vector<std::string> PagesCoveredBy(const std::vector<std::string>& names, std::optional<Date> lastDeleted)
{
    std::vector<std::string> covered;
    for (const std::string& name : names) {
        if (lastDeleted) {
            const std::optional<Date> date = PageDate(name);
            if (!date || *date > *lastDeleted)
                continue;
        }
        covered.push_back(name);
    }
    return covered;
}

int DeleteListedPages(const std::filesystem::path& programFolder, const std::vector<std::string>& names,
                      std::optional<Date> lastDeleted)
{
    const std::filesystem::path folder = HtmlFolder(programFolder);
    RemoveStaleTemporaries(folder);
    int deleted = 0;
    for (const std::string& name : PagesCoveredBy(names, lastDeleted)) {
        if (IsPlainFileName(name) && DeleteOrdinaryFile(folder / name))
            ++deleted;
    }
    return deleted;
}

int DeletePagesBefore(const std::filesystem::path& programFolder, const Date& firstKept)
{
    // The limit is inclusive, so the day before firstKept is passed and firstKept's own pages
    // stay.
    return DeleteListedPages(programFolder, ListOrdinaryFiles(HtmlFolder(programFolder)), firstKept.AddDays(-1));
}

}  // namespace sorenta
