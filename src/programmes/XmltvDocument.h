#pragma once

#include "programmes/Programme.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorenta {

// An XMLTV listings document (UTF-8, valid by the DTD that the XMLTV tools ship) built from programmes
// given in any order. It lists every channel that has a programme, in the order they first came, then
// each channel's programmes by start. No two programmes of one channel overlap: a programme ends at the
// latest where the next one on its channel begins, and of two that begin at once the first given stays.
// Programmes without a title, or that do not end after they begin, are left out.
class XmltvDocument {
public:
    explicit XmltvDocument(std::string generatorName);

    void Add(const Programme& programme);

    // Sorts the programmes and resolves the overlaps (Write does it too): the number the document holds.
    std::size_t Resolve();

    // Hands the document to `write` in pieces; stops and returns false when `write` does.
    bool Write(const std::function<bool(std::string_view)>& write);
    std::string Text();

    // After Resolve: the programmes left out (no title, no time, overlapped).
    std::size_t LeftOut() const { return leftOut_; }

private:
    struct Channel {
        std::string id;
        std::string name;
        int region = 0;
    };
    struct Entry {
        std::size_t channel = 0;
        long long start = 0;  // minutes since 1970/01/01 00:00, Japan time
        long long stop = 0;
        std::string body;     // the elements inside <programme>
    };

    std::string generatorName_;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, std::size_t> channelIndex_;
    std::vector<Entry> entries_;
    bool resolved_ = false;
    std::size_t leftOut_ = 0;
};

// The XMLTV time of a moment in Japan: yyyymmddhhmmss +0900.
std::string XmltvTime(long long minutesSinceEpoch);

// A channel id as the XMLTV tools accept it: letters, digits and "-" in at least two parts joined by
// dots. Other characters become "-"; an id of one part gets the region as a second.
std::string XmltvChannelId(std::string_view id, int region);

}  // namespace sorenta
