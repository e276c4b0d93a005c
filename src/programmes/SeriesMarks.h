#pragma once

#include "programmes/Programme.h"

#include <string>
#include <vector>

namespace sorenta {

// The marks of a programme that open or close a series, in the order 新 (a new series), 初 (a first
// episode), 終 (the last episode): each once, from its mark images' alt texts (新, or in brackets as
// [新], 【新】, （新）) or from a bracketed mark that its title writes as text.
std::vector<std::string> SeriesMarks(const Programme& programme);

}  // namespace sorenta
