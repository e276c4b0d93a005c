/*
 * Finds what is on and what follows for each channel in one pass that needs no time order, and
 * measures how far a programme has run, all on minutes since the epoch.
 */
#include "programmes/OnAir.h"

#include <algorithm>

namespace sorenta {

std::vector<ChannelNow> OnAirAt(const std::vector<Programme>& programmes, const DateTime& moment)
{
    const long long now = MinutesSinceEpoch(moment);
    std::vector<ChannelNow> channels;
    auto channelOf = [&](const std::string& name) -> ChannelNow& {
        const auto found =
            std::find_if(channels.begin(), channels.end(), [&](const ChannelNow& c) { return c.channel == name; });
        if (found != channels.end())
            return *found;
        // May move the vector's elements: a reference from an earlier call must not be used after
        // this.
        channels.push_back({name, std::nullopt, std::nullopt});
        return channels.back();
    };
    for (const Programme& programme : programmes) {
        ChannelNow& channel = channelOf(programme.channel);
        const long long start = MinutesSinceEpoch(programme.start);
        const long long stop = MinutesSinceEpoch(programme.stop);
        // The stop is exclusive, so at a change of programme the new one is on air. Of two that
        // overlap, the later in the list stays.
        if (start <= now && now < stop) {
            channel.current = programme;
        } else if (start > now && (!channel.next || start < MinutesSinceEpoch(channel.next->start))) {
            channel.next = programme;
        }
    }
    return channels;
}

int ProgressPerMille(const Programme& programme, const DateTime& moment)
{
    const long long start = MinutesSinceEpoch(programme.start);
    const long long length = MinutesSinceEpoch(programme.stop) - start;
    if (length <= 0)
        return 1000;
    // Ten minutes into a programme of thirty gives 333.
    const long long run = std::clamp(MinutesSinceEpoch(moment) - start, 0LL, length);
    return static_cast<int>(run * 1000 / length);
}

}  // namespace sorenta
