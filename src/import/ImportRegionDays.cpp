/*
 * Imports a single region by handing the pipeline a list of one, and stores failure text for the
 * run.
 */
#include "import/ImportRegionDays.h"

#include "import/ImportPipeline.h"

namespace sorenta {

void DayImportContext::Fail(std::string detail) const
{
    // Without a place to keep it, the detail is dropped.
    if (failureDetail != nullptr)
        *failureDetail = std::move(detail);
}

ImportOutcome ImportRegionDays(const DayImportContext& context, RegionIndex region)
{
    return ImportRegionsInOrder(context, {region});
}

}  // namespace sorenta
