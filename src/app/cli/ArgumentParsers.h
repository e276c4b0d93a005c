#pragma once

#include "model/Date.h"

#include <string>

namespace sorenta::cli {

// The parsers the commands share; each throws UsageError with a one-line reason in Japanese.
int ParseIntArgument(const std::string& text, const char* what);
int ParseRegionArgument(const std::string& text);  // 1..47
Date ParseDateArgument(const std::string& text);   // yyyy/mm/dd

}  // namespace sorenta::cli
