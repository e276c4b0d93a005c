/*
 * Turns a byte string into literals and back references with a search that decides one position
 * late. ParseLzss asks a Matcher for the longest earlier occurrence at a position, holds the
 * answer until the next position has been searched, and then emits either the held match or one
 * literal. A position is searched before it is inserted, so it cannot find itself. Positions
 * covered by an emitted match are inserted too, so that later searches can refer to them.
 */
#include "lzh/LzssParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sorenta::lzh {

namespace {

constexpr int kHashBits = 15;
constexpr std::uint32_t kHashSize = 1u << kHashBits;
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
// How hard to look: chain steps per search, and the match lengths that end a search early.
constexpr int kMaxChain = 1024;
constexpr std::uint32_t kGoodLength = 32;     // a quarter of the chain once the previous match is this long
constexpr std::uint32_t kNiceLength = kMaxMatch;
constexpr std::uint32_t kMaxLazy = kMaxMatch;
// A three-byte match this far back costs more bits than three literals.
constexpr std::uint32_t kTooFar = 4096;

struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
};

// head_ holds the newest position for each hash, and previous_ links a position to the one before
// it with the same hash. previous_ has one slot per window position: a slot is reused only 8192
// positions later, when its old owner is already out of reach.
class Matcher {
public:
    explicit Matcher(std::string_view data)
        : data_(reinterpret_cast<const unsigned char*>(data.data())), size_(static_cast<std::uint32_t>(data.size())),
          head_(kHashSize, kNoPosition), previous_(kWindowSize, kNoPosition)
    {
    }

    void Insert(std::uint32_t pos)
    {
        // The hash reads three bytes, so the last two positions of the data are not inserted.
        if (pos + kMinMatch > size_)
            return;
        const std::uint32_t h = Hash(pos);
        previous_[pos & (kWindowSize - 1)] = head_[h];
        head_[h] = pos;
    }

    // The longest match for pos among the earlier positions already inserted.
    Match Longest(std::uint32_t pos, std::uint32_t atLeast, int chain) const
    {
        Match best;
        // Only a match longer than atLeast counts. The distance stays 0 until one is found, which
        // the end of the method reads as no match.
        best.length = atLeast;
        const std::uint32_t available = std::min(kMaxMatch, size_ - pos);
        if (available < kMinMatch || atLeast >= available)
            return {};
        const unsigned char* here = data_ + pos;
        std::uint32_t candidate = head_[Hash(pos)];
        // nice never exceeds available, so a match reaching the end of the data stops the search
        // before best.length could index past it.
        const std::uint32_t nice = std::min(kNiceLength, available);
        // Positions along a chain only get older, so the first one beyond kMaxDistance ends the
        // search.
        while (candidate != kNoPosition && candidate < pos && pos - candidate <= kMaxDistance && chain-- > 0) {
            const unsigned char* there = data_ + candidate;
            // The byte at best.length is tested first because a candidate that differs there
            // cannot be longer. The first two bytes are compared as well, since different prefixes
            // can share a hash.
            if (there[best.length] == here[best.length] && there[0] == here[0] && there[1] == here[1]) {
                std::uint32_t length = 2;
                // The earlier copy may run into pos itself: in a run of one repeated byte,
                // distance 1 gives a long match.
                while (length < available && there[length] == here[length])
                    ++length;
                if (length > best.length) {
                    best.length = length;
                    best.distance = pos - candidate;
                    if (length >= nice)
                        break;
                }
            }
            candidate = previous_[candidate & (kWindowSize - 1)];
        }
        if (best.distance == 0)
            return {};
        return best;
    }

private:
    std::uint32_t Hash(std::uint32_t pos) const
    {
        const std::uint32_t v = (std::uint32_t{data_[pos]} << 16) | (std::uint32_t{data_[pos + 1]} << 8) | data_[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    const unsigned char* data_;
    std::uint32_t size_;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> previous_;
};

}  // namespace

std::vector<Token> ParseLzss(std::string_view data)
{
    std::vector<Token> tokens;
    tokens.reserve(data.size() / 3 + 16);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    Matcher matcher(data);

    auto literal = [&](std::uint32_t pos) { tokens.push_back(Token{0, bytes[pos]}); };
    // Three bytes from 5000 back are refused, while four bytes from there are accepted.
    auto usable = [](const Match& m) {
        return m.length >= kMinMatch && !(m.length == kMinMatch && m.distance > kTooFar);
    };

    // prev is the match found at pos - 1 and not yet emitted (when pending).
    Match prev;
    bool pending = false;
    std::uint32_t pos = 0;
    while (pos < size) {
        Match current;
        if (!pending || prev.length < kMaxLazy) {
            const int chain = pending && prev.length >= kGoodLength ? kMaxChain / 4 : kMaxChain;
            // The held length is the bar to beat, so current stays empty unless this position
            // starts a strictly longer match.
            current = matcher.Longest(pos, pending ? std::max<std::uint32_t>(prev.length, 2) : 2, chain);
            if (!usable(current))
                current = {};
        }
        matcher.Insert(pos);
        if (pending && usable(prev) && current.length <= prev.length) {
            // The match that starts at pos - 1 wins: emit it and skip over it.
            tokens.push_back(Token{static_cast<std::uint16_t>(prev.length), static_cast<std::uint16_t>(prev.distance)});
            // A 4-byte match held for position 10 is emitted at pos 11: end is 14, positions 12
            // and 13 are inserted here (10 and 11 already are), and parsing resumes at 14.
            const std::uint32_t end = pos - 1 + prev.length;
            for (std::uint32_t p = pos + 1; p < end; ++p)
                matcher.Insert(p);
            pos = end;
            pending = false;
            prev = {};
            continue;
        }
        if (pending)
            literal(pos - 1);
        // Nothing was held, or the held match lost to a longer one; its first byte went out as a
        // literal and current takes its place.
        prev = current;
        pending = true;
        ++pos;
    }
    // The position still held is the last byte, which is too short to start a match.
    if (pending)
        literal(size - 1);
    return tokens;
}

}  // namespace sorenta::lzh
