/*
 * Hands a failure's text and cause to whichever of the run's two pointers are set.
 */
#include "import/DayImportContext.h"

namespace sorenta {

void DayImportContext::Fail(std::string detail, const WriteFailure& cause) const
{
    if (failureDetail != nullptr)
        *failureDetail = std::move(detail);
    if (failureCause != nullptr)
        *failureCause = cause;
}

}  // namespace sorenta
