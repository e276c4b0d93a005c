#pragma once

#include "desktop/DesktopNotice.h"
#include "model/Date.h"
#include "model/SettingsFile.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace sorenta {

// How a notice reaches the desktop; the program's is ShowDesktopNotice, tests give their own.
using DesktopNotifier = std::function<NoticeOutcome(std::string_view summary, std::string_view body)>;

struct ImportRuleCheck {
    std::size_t newHits = 0;
    bool remembered = true;  // false when the announced programmes could not be written
    bool listed = true;      // false when the notice list could not be written
};

// After an import of the window: the keyword rules against the programmes of the stored pages from
// today's broadcast day on. The new hits go to the notice list and, as one notice for the run, to the
// desktop. Reads every stored page and may wait for the desktop: run it off the window's thread.
ImportRuleCheck CheckRulesAfterImport(const std::filesystem::path& programFolder, const SettingsFile& settings,
                                      const DateTime& now, const DesktopNotifier& notify);

}  // namespace sorenta
