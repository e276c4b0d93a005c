#include "import/DayImportContext.h"

namespace sorenta {

void DayImportContext::Fail(std::string detail) const
{
    if (failureDetail != nullptr)
        *failureDetail = std::move(detail);
}

}  // namespace sorenta
