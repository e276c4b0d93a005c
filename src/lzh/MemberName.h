#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorenta::lzh {

// The file name that a member may be extracted under: the last segment of its stored name after both
// "/" and "\" (a "\" that is the second byte of a code page 932 character does not split), turned
// from code page 932 into UTF-8. Nothing for an empty name, ".", ".." or a name with a NUL byte.
std::optional<std::string> ExtractionName(std::string_view storedName);

// The stored name in UTF-8: code page 932 when the bytes are valid code page 932, else the bytes as
// they are when they are valid UTF-8, else code page 932 with "?" for what does not convert.
std::string StoredNameToUtf8(std::string_view storedName);

// True when every byte is below 0x80: such text reads the same in code page 932 and UTF-8.
bool IsAscii(std::string_view text);

// True when the name or folder fields of a raw member header (levels 0 to 3) hold a NUL byte,
// which the decoded header would hide by ending the name early.
bool RawHeaderNameHasNul(const std::uint8_t* raw, std::size_t size);

// The member's folder part and file name as the raw header (levels 0 to 3) stores them, letter case
// and code page 932 bytes intact: a folder extension with "/" in place of its 0xFF separators, then
// the file name extension ("/" in it turned into "_", as it names no folder) or else the name field
// of a level-0 or level-1 base header (whose "\" and "/" separators stay as they are). Nothing when
// the header has no file name.
std::optional<std::string> RawHeaderStoredName(const std::uint8_t* raw, std::size_t size);

}  // namespace sorenta::lzh
