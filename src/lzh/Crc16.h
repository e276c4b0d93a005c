#pragma once

#include <cstddef>
#include <cstdint>

namespace sorenta::lzh {

// The CRC-16 of LZH archives (polynomial 0x8005, reflected, starting at 0), over the file data
// and, for level-2 headers, over the header itself.
std::uint16_t UpdateCrc16(std::uint16_t crc, const void* data, std::size_t size);

inline std::uint16_t Crc16(const void* data, std::size_t size) { return UpdateCrc16(0, data, size); }

}  // namespace sorenta::lzh
