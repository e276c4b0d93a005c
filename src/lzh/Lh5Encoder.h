#pragma once

#include <string>
#include <string_view>

namespace sorenta::lzh {

// The -lh5- compressed form of data (LZSS over an 8 KB window, static Huffman blocks).
std::string EncodeLh5(std::string_view data);

}  // namespace sorenta::lzh
