#pragma once

#include <optional>
#include <string_view>

namespace sorenta {

// Reads a stored truth value the way the region selection reads "Ken": "True" or "False" in any
// letter case, or a decimal number (non-zero is true); blanks around it are allowed.
// Anything else gives nothing, and the caller decides what that means.
std::optional<bool> TextToTruth(std::string_view text);

}  // namespace sorenta
