#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace sorenta::lzh {

// What decoding one member gave: the bytes decoded and their CRC-16 (computed by the decoder, once).
struct DecodedMember {
    std::uint64_t length = 0;
    std::uint16_t crc = 0;
};

// Decodes the compressedLength bytes at dataOffset of the archive file fd with the member's method,
// handing the decoded bytes to write piece by piece, and never more than length of them (the member's
// declared size). Reads with pread only, so several members of one file decode at once. False for a
// method that cannot be decoded or when write returns false.
bool DecodeMember(int fd, std::uint64_t dataOffset, std::uint64_t compressedLength, std::string_view method,
                  std::uint64_t length, const std::function<bool(const char*, std::size_t)>& write,
                  DecodedMember& decoded);

}  // namespace sorenta::lzh
