#pragma once

#include <string>

namespace sorenta {

// The four lines shown after a failed run, joined by CR LF.
std::string ImportFailureMessage();

}  // namespace sorenta
