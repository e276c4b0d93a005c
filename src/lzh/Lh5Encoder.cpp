/*
 * Compresses a byte string in two steps: the whole input is parsed into tokens, which are then
 * written as blocks.
 */
#include "lzh/Lh5Encoder.h"

#include "lzh/Lh5BlockWriter.h"
#include "lzh/LzssParser.h"

namespace sorenta::lzh {

std::string EncodeLh5(std::string_view data)
{
    std::string out;
    out.reserve(data.size() / 2 + 64);
    WriteLh5Blocks(ParseLzss(data), out);
    return out;
}

}  // namespace sorenta::lzh
