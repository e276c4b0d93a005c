#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sorenta::lzh {

// Code lengths of a Huffman code for the frequencies, none longer than maxLength bits; unused symbols
// get 0. With fewer than two used symbols every length is 0 (the stream then names the one symbol).
std::vector<std::uint8_t> HuffmanLengths(std::span<const std::uint32_t> frequencies, int maxLength);

// The canonical codes for the lengths: shorter codes first, equal lengths in symbol order.
std::vector<std::uint16_t> CanonicalCodes(std::span<const std::uint8_t> lengths);

}  // namespace sorenta::lzh
