#pragma once

#include <cstdint>

namespace sorenta::lzh {

// The constants of the -lh5- method: an 8 KB window, matches of 3..256 bytes, and the alphabets of
// its three Huffman trees (characters and lengths, positions, and the lengths of the first tree).
inline constexpr int kWindowBits = 13;
inline constexpr std::uint32_t kWindowSize = 1u << kWindowBits;
inline constexpr std::uint32_t kMaxDistance = kWindowSize - 1;
inline constexpr std::uint32_t kMinMatch = 3;
inline constexpr std::uint32_t kMaxMatch = 256;
inline constexpr int kCharCodes = 256 + static_cast<int>(kMaxMatch - kMinMatch) + 1;  // NC = 510
inline constexpr int kPositionCodes = kWindowBits + 1;                              // NP = 14
inline constexpr int kLengthCodes = 19;                                             // NT
inline constexpr int kCharCountBits = 9;                                            // CBIT
inline constexpr int kPositionCountBits = 4;                                        // PBIT
inline constexpr int kLengthCountBits = 5;                                          // TBIT
inline constexpr int kMaxCodeLength = 16;
inline constexpr std::uint32_t kMaxBlockCodes = 0xFFFF;

// One step of the parse: a literal byte, or a match of `length` bytes `distance` bytes back.
struct Token {
    std::uint16_t length;    // 0 for a literal
    std::uint16_t value;     // the byte of a literal, or the distance of a match (1..kMaxDistance)
};

}  // namespace sorenta::lzh
