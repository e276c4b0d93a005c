#pragma once

#include <string_view>

namespace sorenta {

// ASCII letter case and blanks, the same everywhere: only A..Z and a..z have a case, and a blank is
// a space or a tab. Bytes from 0x80 up are never touched, so code page 932 and UTF-8 text pass
// through unchanged.

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char32_t AsciiLower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }
// The blanks of HTML between words and attributes: space, tab, line feed, form feed, carriage return.
constexpr bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The text without the blanks at both ends.
std::string_view TrimAsciiBlanks(std::string_view text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
// Byte order with A..Z read as a..z.
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace sorenta
