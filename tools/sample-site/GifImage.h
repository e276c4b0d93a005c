#pragma once

#include <string>
#include <string_view>

namespace sorenta::site {

// A small valid GIF89a picture for a site image path: its size and colours follow from the path
// (channel logos 60 x 20, marks 14 x 14, the rest by name), so every path always gives the same bytes.
std::string GifForPath(std::string_view path);

// A GIF of the given size: a filled box with a border and a stripe, in two colours.
std::string MakeGif(int width, int height, unsigned fill, unsigned ink);

}  // namespace sorenta::site
