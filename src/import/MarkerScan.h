#pragma once

// Scanning helpers of the slot page rewriting: case-insensitive marker tests and searches that skip
// ahead 16 bytes at a time, testing a few bytes of each marker at once before the full comparison.

#include <array>
#include <cstddef>
#include <string_view>

namespace sorenta::markerscan {

constexpr char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when every byte of the marker lies inside the text at p and equals the marker's, ASCII case folded.
inline bool MatchesAt(std::string_view text, std::size_t p, std::string_view marker)
{
    if (p > text.size() || text.size() - p < marker.size())
        return false;
    const char* at = text.data() + p;
    for (std::size_t k = 0; k < marker.size(); ++k)
        if (FoldCase(at[k]) != FoldCase(marker[k]))
            return false;
    return true;
}

// A marker and three of its positions that the quick test compares (a letter in either case).
struct Marker {
    std::string_view text;
    std::array<std::size_t, 3> probes;
};

// The first position at or after from where the marker matches, or text.size() when there is none.
std::size_t FindMarker(std::string_view text, std::size_t from, const Marker& marker);

// The first position at or after from that holds a zero byte, or may start an hour cell
// ("<tr><td align=...") or an image marker ("IMG SRC="); text.size() when there is none.
// Positions it reports are only candidates; positions it skips are none of these.
std::size_t FindRewriteCandidate(std::string_view text, std::size_t from);

}  // namespace sorenta::markerscan
