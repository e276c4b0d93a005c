/*
 * Builds a level-2 LZH member header as a byte string with little-endian integers.
 * EncodeLevel2Header appends the fields in stored order, leaving zeros for the total size and the
 * header CRC. Both are filled in once the length is final, the size first because the CRC covers
 * it.
 */
#include "lzh/MemberHeader.h"

#include "lzh/Crc16.h"

#include <stdexcept>

namespace sorenta::lzh {

namespace {

void PutLe16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string& out, std::uint32_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

constexpr std::uint32_t kArchiveAttribute = 0x20;

}  // namespace

std::string EncodeLevel2Header(const MemberHeader& header)
{
    if (header.method.size() != 5)
        throw std::invalid_argument("a method name has five characters");
    if (header.name.empty() || header.name.size() > 0xFFF0)
        throw std::invalid_argument("member name length out of range");

    std::string out;
    PutLe16(out, 0);  // header size, set below
    out += header.method;
    PutLe32(out, header.compressedSize);
    PutLe32(out, header.originalSize);
    PutLe32(out, header.modified);
    out.push_back(static_cast<char>(kArchiveAttribute));
    out.push_back(2);  // header level
    PutLe16(out, header.crc);
    out.push_back(header.os);

    // Extensions: each is announced by the size field before it (type, data and the next size field).
    PutLe16(out, 1 + 2 + 2);
    out.push_back(0x00);  // common: the header CRC
    const std::size_t headerCrcAt = out.size();
    PutLe16(out, 0);
    // For the name "A.GIF" this is 1 + 5 + 2 = 8.
    PutLe16(out, static_cast<std::uint32_t>(1 + header.name.size() + 2));
    out.push_back(0x01);  // file name
    out += header.name;
    PutLe16(out, 0);  // no more extensions

    // The header takes 34 bytes plus the name: a 222-byte name gives 256, whose low byte is 0, and
    // the padding makes it 257.
    if ((out.size() & 0xFF) == 0)
        out.push_back(0);
    if (out.size() > 0xFFFF)
        throw std::invalid_argument("member header too long");
    out[0] = static_cast<char>(out.size() & 0xFF);
    out[1] = static_cast<char>((out.size() >> 8) & 0xFF);
    // The CRC is computed while its own field is still zero; changing any other byte after this
    // point would make it wrong.
    const std::uint16_t crc = Crc16(out.data(), out.size());
    out[headerCrcAt] = static_cast<char>(crc & 0xFF);
    out[headerCrcAt + 1] = static_cast<char>(crc >> 8);
    return out;
}

}  // namespace sorenta::lzh
