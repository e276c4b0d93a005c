/*
 * Searches page text for markers in two stages: a cheap test of a few bytes per position, then, in
 * FindMarker, a full comparison of the positions that pass. FindRewriteCandidate stops after the
 * cheap stage and leaves the full comparison to its caller. With SSE2 both test sixteen positions
 * per step and finish the end of the text byte by byte; without it the byte loops do all the work.
 */
#include "import/MarkerScan.h"


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorenta::markerscan {

namespace {

// A letter compares in either case by setting bit 5 of the page's byte first; other bytes compare exactly.
struct Probe {
    std::size_t offset;
    unsigned char orMask;
    unsigned char wanted;
};

// For 'M' (0x4D) the mask is 0x20 and the wanted byte 0x6D, so both 0x4D and 0x6D pass. For '<'
// the mask is 0 and only '<' passes. The offset must lie inside the marker.
Probe MakeProbe(std::string_view marker, std::size_t offset)
{
    const char c = marker[offset];
    const bool letter = IsLetter(c);
    return Probe{offset, static_cast<unsigned char>(letter ? 0x20 : 0),
                 static_cast<unsigned char>(letter ? (static_cast<unsigned char>(c) | 0x20) : static_cast<unsigned char>(c))};
}

bool ProbesMatch(const unsigned char* at, const Probe* probes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if ((at[probes[i].offset] | probes[i].orMask) != probes[i].wanted)
            return false;
    return true;
}

// Looks at one byte only, so it lets through more positions than the vector test but misses none
// that the test would report.
bool IsRewriteCandidate(std::string_view text, std::size_t p)
{
    const char c = text[p];
    return c == '\0' || c == '<' || c == 'I' || c == 'i';
}

#if defined(__SSE2__)
inline __m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

inline unsigned CountTrailingZeros(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }
#endif

}  // namespace

std::size_t FindMarker(std::string_view text, std::size_t from, const Marker& marker)
{
    const std::size_t n = text.size();
    const std::size_t length = marker.text.size();
    // The order matters: from > n is ruled out before n - from, which would otherwise wrap round
    // to a huge unsigned value.
    if (length == 0 || from > n || n - from < length)
        return n;
    std::array<Probe, 3> probes{};
    // The farthest probe decides how much text a vector step reads beyond its starting position.
    std::size_t lastProbe = 0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        probes[i] = MakeProbe(marker.text, marker.probes[i]);
        lastProbe = probes[i].offset > lastProbe ? probes[i].offset : lastProbe;
    }
    std::size_t p = from;
#if defined(__SSE2__)
    // Sixteen starting positions at once, while every probe's 16 bytes lie inside the text.
    const char* data = text.data();
    const __m128i or0 = _mm_set1_epi8(static_cast<char>(probes[0].orMask));
    const __m128i or1 = _mm_set1_epi8(static_cast<char>(probes[1].orMask));
    const __m128i or2 = _mm_set1_epi8(static_cast<char>(probes[2].orMask));
    const __m128i want0 = _mm_set1_epi8(static_cast<char>(probes[0].wanted));
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(probes[1].wanted));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(probes[2].wanted));
    const std::size_t at0 = probes[0].offset;
    const std::size_t at1 = probes[1].offset;
    const std::size_t at2 = probes[2].offset;
    // The farthest load covers p + lastProbe to p + lastProbe + 15. With probes at 0, 2 and 4, a
    // step therefore needs 20 bytes left. The condition also keeps p from passing n, so n - p
    // cannot wrap.
    for (; n - p >= lastProbe + 16; p += 16) {
        const char* at = data + p;
        const __m128i hits =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(Load(at + at0), or0), want0),
                                        _mm_cmpeq_epi8(_mm_or_si128(Load(at + at1), or1), want1)),
                          _mm_cmpeq_epi8(_mm_or_si128(Load(at + at2), or2), want2));
        // Bit i is set when all three probes match at p + i.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask != 0) {
            // Bits are taken from the lowest up, so the first full match found is also the
            // earliest in the text.
            const std::size_t q = p + CountTrailingZeros(mask);
            if (MatchesAt(text, q, marker.text))
                return q;
            // Clears the lowest set bit: 0b10100 becomes 0b10000, and the next candidate is tried.
            mask &= mask - 1;
        }
    }
#endif
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Takes over where the vector loop stopped. Requiring the whole marker to fit also keeps the
    // probe reads inside the text.
    for (; n - p >= length; ++p)
        if (ProbesMatch(bytes + p, probes.data(), probes.size()) && MatchesAt(text, p, marker.text))
            return p;
    return n;
}

std::size_t FindRewriteCandidate(std::string_view text, std::size_t from)
{
    const std::size_t n = text.size();
    std::size_t p = from;
#if defined(__SSE2__)
    // Quick tests, each on a few bytes of its marker: the hour cell "<tr><td align=" needs '<' at 0, 'd' at 6
    // and '=' at 13 (so not "<tr><td valign="); the image marker "IMG SRC=" needs 'i' at 0 and '=' at 7.
    // A zero byte is a candidate too.
    constexpr std::size_t kReach = 13;
    const char* data = text.data();
    const __m128i zero = _mm_setzero_si128();
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('<');
    const __m128i letterD = _mm_set1_epi8('d');
    const __m128i letterI = _mm_set1_epi8('i');
    const __m128i equals = _mm_set1_epi8('=');
    // p <= n is tested first because from may lie past the end. The load at offset 13 reads up to
    // p + 28, hence at least 29 bytes left.
    for (; p <= n && n - p >= kReach + 16; p += 16) {
        const char* at = data + p;
        const __m128i first = Load(at);
        const __m128i hour =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(first, open), _mm_cmpeq_epi8(_mm_or_si128(Load(at + 6), caseBit), letterD)),
                          _mm_cmpeq_epi8(Load(at + 13), equals));
        const __m128i image =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, caseBit), letterI), _mm_cmpeq_epi8(Load(at + 7), equals));
        const __m128i any = _mm_or_si128(_mm_or_si128(hour, image), _mm_cmpeq_epi8(first, zero));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(any));
        // The lowest bit is the earliest candidate. It is returned without a full comparison, so
        // the caller must still match the marker.
        if (mask != 0)
            return p + CountTrailingZeros(mask);
    }
#endif
    // Near the end every '<', 'I' or 'i' is reported, because the bytes that would rule it out may
    // lie beyond this text. RewriteCut needs this for markers that run on into the next stretch.
    for (; p < n; ++p)
        if (IsRewriteCandidate(text, p))
            return p;
    return n;
}

}  // namespace sorenta::markerscan
