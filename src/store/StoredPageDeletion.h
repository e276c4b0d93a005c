#pragma once

#include "model/Date.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorenta {

// What the html folder holds at one moment: every ordinary file name in the order the folder lists
// them, and the distinct dates that those names give, sorted, as yyyy/mm/dd. Names that give no
// date are in fileNames only.
struct StoredPages {
    std::vector<std::string> fileNames;
    std::vector<std::string> dates;
};

StoredPages ListStoredPages(const std::filesystem::path& programFolder);

// The three ways of deleting stored pages.
enum class DeletionRule {
    All,             // every listed file, dated or not
    BeforeYesterday, // pages dated on or before today - 2
    UpToDate,        // pages dated on or before a chosen date
};

// The last date that a date rule deletes: today - 2 for BeforeYesterday, the chosen date for
// UpToDate; nothing for All.
std::optional<Date> LastDeletedDate(DeletionRule rule, const Date& today, const Date& chosen);

// The listed names that a deletion up to lastDeleted covers: every name when lastDeleted is empty,
// else the names whose page date is on or before it.
std::vector<std::string> PagesCoveredBy(const std::vector<std::string>& names, std::optional<Date> lastDeleted);

// Deletes, from the html folder, each of the listed names that the rule covers: every name when
// lastDeleted is empty, else the names whose page date is on or before lastDeleted (names without
// a date are kept). A file that cannot be deleted (read-only, gone, not an ordinary file any more) is
// skipped. Only plain file names are touched; the image folder never is. Returns the number deleted.
int DeleteListedPages(const std::filesystem::path& programFolder, const std::vector<std::string>& names,
                      std::optional<Date> lastDeleted);

// The start-up clean-up: deletes the pages dated before firstKept (all names are listed before any
// file is deleted). Returns the number deleted.
int DeletePagesBefore(const std::filesystem::path& programFolder, const Date& firstKept);

}  // namespace sorenta
