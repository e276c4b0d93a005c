#pragma once

#include "files/WriteFailure.h"

#include <string>

namespace sorenta {

// The lines shown after a failed import or survey, joined by CR LF: what may be wrong, that the pages
// stored so far are kept (a day that failed keeps its earlier page), and what the user can do. When the
// run failed because a file could not be written, a last line says so (the disk is full ...).
std::string ImportFailureMessage(const WriteFailure& cause = {});

}  // namespace sorenta
