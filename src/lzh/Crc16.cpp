/*
 * Computes a CRC-16 from tables built at compile time, eight bytes a step and the rest singly.
 * Nothing is done to the value at the end, so passing the result back in with the next block
 * equals one call over both.
 */
#include "lzh/Crc16.h"

#include <array>

namespace sorenta::lzh {

namespace {

// Eight tables let the loop take eight bytes a step.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables MakeTables()
{
    Tables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        // For byte 0x80, seven shifts leave 1 and the eighth step gives 0xA001.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
        tables[0][byte] = crc;
    }
    // tables[k][byte] is the CRC of byte followed by k zero bytes, so tables[0] must be complete
    // first.
    for (unsigned byte = 0; byte < 256; ++byte)
        for (std::size_t k = 1; k < 8; ++k)
            tables[k][byte] = static_cast<std::uint16_t>((tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xFF]);
    return tables;
}

constexpr Tables kTables = MakeTables();

}  // namespace

std::uint16_t UpdateCrc16(std::uint16_t crc, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size >= 8) {
        const unsigned low = (crc ^ bytes[0]) & 0xFF;
        const unsigned high = ((crc >> 8) ^ bytes[1]) & 0xFF;
        // The first byte has seven after it and uses table 7, the last uses table 0.
        crc = static_cast<std::uint16_t>(kTables[7][low] ^ kTables[6][high] ^ kTables[5][bytes[2]] ^
                                         kTables[4][bytes[3]] ^ kTables[3][bytes[4]] ^ kTables[2][bytes[5]] ^
                                         kTables[1][bytes[6]] ^ kTables[0][bytes[7]]);
        bytes += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTables[0][(crc ^ *bytes++) & 0xFF]);
    return crc;
}

}  // namespace sorenta::lzh
