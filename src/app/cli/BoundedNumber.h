#pragma once

#include <string>
#include <string_view>

namespace sorenta::cli {

// A whole number option value in lowest..highest; else a UsageError in Japanese naming the command.
int BoundedNumber(std::string_view command, const std::string& option, const std::string& value, int lowest,
                  int highest);

}  // namespace sorenta::cli
