#pragma once

#include <string>

namespace sorenta {

// The lines shown after a failed import or survey, joined by CR LF: what may be wrong, that the pages
// stored so far are kept (a day that failed keeps its earlier page), and what the user can do.
std::string ImportFailureMessage();

}  // namespace sorenta
