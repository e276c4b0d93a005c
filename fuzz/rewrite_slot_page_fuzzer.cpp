// Feeds arbitrary bytes to the slot page rewriting, as the first slot and as another one, and compares
// each result with the position-by-position version.
#include "core/support/ReferenceRewriteSlotPage.h"
#include "import/RewriteSlotPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Besides libFuzzer's own changes, writes one of the rewriting's markers (in random letter case, maybe
// cut short) over or into the input, so that the cut's states are reached without a dictionary.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    // The zero-byte marker needs its explicit length of 1, because a view made from the bare
    // literal would end at the zero and be empty.
    static constexpr std::string_view kMarkers[] = {
        "<META", "<form name=\"your_station\">", "<tr>", "</tr>", "</form>", "<tr><td align=\"center\">",
        "IMG SRC=\"/", "\"", "/", std::string_view("\0", 1)};
    // All choices come from the seed libFuzzer passes in, so the same seed and input give the same
    // mutation.
    std::minstd_rand random(seed);
    if (random() % 2 == 0 || maxSize == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string_view marker = kMarkers[random() % std::size(kMarkers)];
    // One time in eight only a prefix of 0 to size - 1 bytes is kept. No marker in the table is
    // empty, so the modulus is never zero.
    if (random() % 8 == 0)
        marker = marker.substr(0, random() % marker.size());
    // Besides skipping a marker that cannot fit, this keeps maxSize - marker.size() below from
    // wrapping around.
    if (marker.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    // The + 1 allows a position right at the end, and keeps the modulus valid for an empty input.
    std::size_t at = random() % (size + 1);
    std::size_t newSize = size;
    if (random() % 2 == 0 && size + marker.size() <= maxSize) {
        // Inserts by shifting the tail, whose old and new places may overlap, hence memmove. With
        // size 10, at 4 and a 5-byte marker, 6 bytes move from 4 to 9 and the new size is 15.
        std::memmove(data + at + marker.size(), data + at, size - at);
        newSize = size + marker.size();
    } else {
        // Overwriting near the limit moves the position back: with maxSize 20, an 8-byte marker
        // and at 15, it becomes 12. The position only ever moves down, so it stays within size and
        // leaves no gap of unset bytes.
        if (at + marker.size() > maxSize)
            at = maxSize - marker.size();
        if (at + marker.size() > size)
            newSize = at + marker.size();
    }
    for (std::size_t k = 0; k < marker.size(); ++k) {
        const char c = marker[k];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Flipping bit 0x20 switches the case of an ASCII letter. Other characters are written as
        // they are.
        data[at + k] = static_cast<std::uint8_t>(letter && random() % 2 ? c ^ 0x20 : c);
    }
    return newSize;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    for (bool firstSlot : {true, false}) {
        const sorenta::RewrittenSlot fast = sorenta::RewriteSlotPage(page, firstSlot);
        const sorenta::RewrittenSlot slow = sorenta::reference::RewriteSlotPage(page, firstSlot);
        if (fast.section != slow.section || fast.imagePaths != slow.imagePaths) {
            std::fprintf(stderr, "rewriting differs from the straightforward version (first slot %d)\n", firstSlot);
            std::abort();
        }
        // Checked apart from the comparison, which would pass if both versions let the same zero
        // byte through.
        if (fast.section.find('\0') != std::string_view::npos) {
            std::fprintf(stderr, "a zero byte reached the section\n");
            std::abort();
        }
        for (const auto& path : fast.imagePaths) {
            if (path.find('\0') != std::string_view::npos) {
                std::fprintf(stderr, "an image path holds a zero byte\n");
                std::abort();
            }
        }
    }
    return 0;
}
