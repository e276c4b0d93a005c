#pragma once

#include "model/Date.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorenta::site {

// A bad command line; main prints the text and exits with status 2.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SiteOptions {
    int port = 8642;
    int latencyMs = 0;
    // The offered window, in days relative to today (both included).
    int fromDays = -1;
    int toDays = 7;
    Date today;
    std::filesystem::path logFile;
    // Days inside the window that still get the short "not found" page.
    std::set<Date> shortDays;
    // When set, the 05 slot pages of offered days are exactly this many bytes.
    std::optional<std::size_t> probeLength;
    // The site ends once its standard input reaches its end: the program that started it holds the
    // other end of a pipe, so the site goes with it however it ends.
    bool untilStdinCloses = false;

    bool Offers(const Date& day) const;
};

struct StoreOptions {
    std::filesystem::path folder;
    int days = 11;
    Date today;
};

// Later options win over earlier ones; `localToday` is the default of --today.
SiteOptions ParseSiteOptions(const std::vector<std::string>& arguments, const Date& localToday);
// The arguments after "generate-store".
StoreOptions ParseStoreOptions(const std::vector<std::string>& arguments, const Date& localToday);

extern const char* const kUsage;

}  // namespace sorenta::site
