#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorenta {

// The name a downloaded file is saved under, from the name the site offers (UTF-8):
// - a name read byte for byte as Latin-1 (what the browser does with the raw bytes of a header) that
//   is code page 932 text is read as code page 932;
// - control and direction characters and path separators become "_";
// - no leading dot or space (no hidden file, no "." or ".."), no trailing space;
// - at most maxBytes bytes of UTF-8, cut at a character and keeping a short extension;
// - "download" when nothing is left.
std::string DownloadFileName(std::string_view offered, std::size_t maxBytes);

// The name in place of a taken one: "stem (number).ext", at most maxBytes bytes.
std::string NumberedFileName(std::string_view name, int number, std::size_t maxBytes);

}  // namespace sorenta
