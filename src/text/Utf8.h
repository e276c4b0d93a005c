#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorenta {

// The one UTF-8 codec of the program. A character is a code point up to U+10FFFF that is no
// surrogate, written in its shortest form; anything else (an overlong form, a surrogate, a stray
// continuation byte, a sequence cut short, a lead byte beyond U+10FFFF) is no character.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// What stands at the start of some UTF-8 bytes.
struct Utf8Step {
    char32_t character = kReplacementCharacter;  // the character, or U+FFFD when the bytes are none
    std::size_t length = 0;                      // the bytes it takes (at least 1 unless the text is empty)
    bool valid = false;
};

// The character at the start of `utf8`. Bytes that are no character take as many bytes as belong to
// the broken sequence (its lead byte and the continuation bytes that fit it), at least one, so that a
// reader that goes on after them meets the next character whole.
Utf8Step DecodeUtf8Step(std::string_view utf8);

// True when every byte belongs to a character.
bool IsValidUtf8(std::string_view utf8);

// The characters of the text; each run of bytes that is no character becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

// Appends one character; a surrogate or a value beyond U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t character);
std::string EncodeUtf8(std::u32string_view characters);

}  // namespace sorenta
