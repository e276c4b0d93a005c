#pragma once

#include "lzh/Lh5Format.h"

#include <span>
#include <string>

namespace sorenta::lzh {

// Writes tokens as -lh5- blocks: each block a count of codes, the three Huffman trees built from the
// block's own statistics, then the codes. Appends the compressed bytes to out.
void WriteLh5Blocks(std::span<const Token> tokens, std::string& out);

}  // namespace sorenta::lzh
