#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// The private-profile (INI) text format, on the file's own bytes (code page 932).
// Section and key names match without regard to ASCII case; the first matching section and key win;
// blanks around names and values are ignored; a value in matching double or single quotes loses them.
// A line ends in CR LF, LF or a lone CR.
namespace PrivateProfile {

// The value of section/key in the profile text, or nothing when the section or key is missing.
std::optional<std::string> Get(std::string_view text, std::string_view section, std::string_view key);

// The profile text with section/key set to value: an existing value is replaced in place, a new key
// goes at the end of its section, a new section at the end of the text. Every other line is kept as
// it was; lines end in CR LF. CR and LF in the arguments become blanks. Returns nothing when the
// section or key name is empty or holds "]" or "=", or the key name opens with "[" or ";".
std::optional<std::string> Set(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value);

// The names of the keys of the first matching section, in the order they stand (a name once).
std::vector<std::string> Keys(std::string_view text, std::string_view section);

// The profile text without the key's line (every matching line of the first matching section); the
// text unchanged when there is no such key. Lines end in CR LF.
std::string Remove(std::string_view text, std::string_view section, std::string_view key);

}  // namespace PrivateProfile

}  // namespace sorenta
