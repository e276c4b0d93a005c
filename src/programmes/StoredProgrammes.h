#pragma once

#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "programmes/Programme.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace sorenta {

// Reads the programmes of the stored pages of the program folder, a few pages at a time on worker
// threads (memory stays bounded whatever the store holds), and hands each to `visit` on the caller's
// thread, ordered by broadcast date, then region, then start and column. What `visit` throws ends the
// reading and comes out here. `regions` empty means every region; `from`/`to` bound the broadcast dates
// (inclusive). Pages that cannot be read, or whose listing cannot be read, give nothing. The last
// programme of a channel ends where the region's next stored day begins that channel, else at 5:00 of
// the next morning. Detail addresses are made absolute on the site of the "listings" setting.
void ForEachStoredProgramme(const std::filesystem::path& programFolder, const SettingsFile& settings,
                            const std::vector<RegionIndex>& regions /* empty = all */, std::optional<Date> from,
                            std::optional<Date> to, const std::function<void(const Programme&)>& visit);

}  // namespace sorenta
