/*
 * Wraps the reading of stored pages as a callable source, passing regions, dates and callback
 * straight through to ForEachStoredProgramme.
 */
#include "app/cli/ProgrammeSource.h"

#include "programmes/StoredProgrammes.h"

namespace sorenta::cli {

ProgrammeSource StoredProgrammeSource(const CliContext& context)
{
    // The context is captured by reference and must outlive the returned function.
    return [&context](const std::vector<RegionIndex>& regions, const std::optional<Date>& from,
                      const std::optional<Date>& to, const std::function<void(const Programme&)>& onProgramme) {
        ForEachStoredProgramme(context.programFolder, context.settings, regions, from, to, onProgramme);
        // The summary is returned with its default values.
        return StoredProgrammesSummary{};
    };
}

}  // namespace sorenta::cli
