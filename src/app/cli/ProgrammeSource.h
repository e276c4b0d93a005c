#pragma once

#include "app/cli/CliCommand.h"
#include "model/Date.h"
#include "model/Region.h"
#include "programmes/Programme.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace sorenta::cli {

struct StoredProgrammesSummary {
    std::size_t pagesRead = 0;
    std::size_t pagesUnreadable = 0;  // stored pages that gave no programmes
};

// Where the programme commands get their programmes: those of the stored pages of these regions (in
// region order) whose broadcast dates lie in from..to (either end open), page by page.
using ProgrammeSource = std::function<StoredProgrammesSummary(
    const std::vector<RegionIndex>& regions, const std::optional<Date>& from, const std::optional<Date>& to,
    const std::function<void(const Programme&)>& onProgramme)>;

// The programmes of the stored pages of the context's program folder.
ProgrammeSource StoredProgrammeSource(const CliContext& context);

// The XMLTV grabber and the calendar export on the programmes of a source (the commands xmltv and
// ical give them the stored pages).
int RunXmltvFrom(CliContext& context, const Arguments& arguments, const ProgrammeSource& source);
int RunIcalFrom(CliContext& context, const Arguments& arguments, const ProgrammeSource& source);

}  // namespace sorenta::cli
