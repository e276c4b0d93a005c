/*
 * Parses an option's value as a whole number and checks it against both inclusive bounds in one
 * step.
 */
#include "app/cli/BoundedNumber.h"

#include "app/cli/CliCommand.h"

#include <charconv>

namespace sorenta::cli {

int BoundedNumber(std::string_view command, const std::string& option, const std::string& value, int lowest,
                  int highest)
{
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // With bounds 0 and 10, "10" passes while "11", "10m" and an empty value all end in the same
    // message, which names the command, the option and the range.
    if (value.empty() || error != std::errc() || stop != end || number < lowest || number > highest)
        throw UsageError(std::string(command) + ": " + option + " は " + std::to_string(lowest) + "〜"
                         + std::to_string(highest) + " の整数です: " + value);
    return number;
}

}  // namespace sorenta::cli
