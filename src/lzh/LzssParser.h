#pragma once

#include "lzh/Lh5Format.h"

#include <string_view>
#include <vector>

namespace sorenta::lzh {

// Splits data into literals and back references within the 8 KB window: hash chains over three-byte
// prefixes and lazy evaluation (a match is taken only when the next position does not start a longer one).
std::vector<Token> ParseLzss(std::string_view data);

}  // namespace sorenta::lzh
