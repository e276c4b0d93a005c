#pragma once

#include "programmes/Programme.h"

#include <optional>
#include <string>
#include <vector>

namespace sorenta {

// What one channel shows at a moment and what comes after it.
struct ChannelNow {
    std::string channel;
    std::optional<Programme> current;  // on air at the moment
    std::optional<Programme> next;     // the first programme that starts after the moment
};

// For every channel of the programmes (in the order they first stand), the programme on air at
// `moment` and the next one. The programmes may come from several broadcast days, so that one
// that began the evening before (at 28:30, say) is found.
std::vector<ChannelNow> OnAirAt(const std::vector<Programme>& programmes, const DateTime& moment);

// How far a programme has run at the moment, 0..1000.
int ProgressPerMille(const Programme& programme, const DateTime& moment);

}  // namespace sorenta
