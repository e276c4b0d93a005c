#pragma once

#include <cstdint>
#include <string>

namespace sorenta::lzh {

// What a member header of ours records.
struct MemberHeader {
    std::string method;              // "-lh5-" or "-lh0-"
    std::uint32_t compressedSize = 0;
    std::uint32_t originalSize = 0;
    std::uint32_t modified = 0;      // seconds since 1970, UTC
    std::uint16_t crc = 0;           // CRC-16 of the original data
    std::string name;                // in code page 932, no folder part
    // The system that wrote the member. Windows NT: readers take the names as stored, where for
    // MS-DOS they turn an all-capital name such as "A.GIF" into lower case.
    char os = 'W';
};

// A level-2 header: the fixed part (with the archive attribute), the common extension (the header's
// own CRC-16) and the file name extension. A header whose size would be a multiple of 256 gets
// one padding byte, since a size byte of 0 reads as the end of the archive.
std::string EncodeLevel2Header(const MemberHeader& header);

}  // namespace sorenta::lzh
