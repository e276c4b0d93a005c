#include "lzh/HuffmanCode.h"

#include <algorithm>
#include <numeric>

namespace sorenta::lzh {

std::vector<std::uint8_t> HuffmanLengths(std::span<const std::uint32_t> frequencies, int maxLength)
{
    const std::size_t count = frequencies.size();
    std::vector<std::uint8_t> lengths(count, 0);
    std::vector<std::size_t> symbols;
    for (std::size_t s = 0; s < count; ++s)
        if (frequencies[s] != 0)
            symbols.push_back(s);
    if (symbols.size() < 2)
        return lengths;

    // Ascending by frequency; ties by symbol so the result does not depend on the sort.
    std::sort(symbols.begin(), symbols.end(), [&](std::size_t a, std::size_t b) {
        return frequencies[a] != frequencies[b] ? frequencies[a] < frequencies[b] : a < b;
    });

    // The two-queue Huffman construction over the sorted leaves.
    const std::size_t leaves = symbols.size();
    std::vector<std::uint64_t> weight(2 * leaves - 1);
    std::vector<std::size_t> parent(2 * leaves - 1, 0);
    for (std::size_t i = 0; i < leaves; ++i)
        weight[i] = frequencies[symbols[i]];
    std::size_t nextLeaf = 0;
    std::size_t nextInner = leaves;
    auto takeSmallest = [&](std::size_t innerEnd) {
        if (nextLeaf < leaves && (nextInner >= innerEnd || weight[nextLeaf] <= weight[nextInner]))
            return nextLeaf++;
        return nextInner++;
    };
    for (std::size_t node = leaves; node < 2 * leaves - 1; ++node) {
        const std::size_t a = takeSmallest(node);
        const std::size_t b = takeSmallest(node);
        weight[node] = weight[a] + weight[b];
        parent[a] = node;
        parent[b] = node;
    }
    // Depths, root last.
    std::vector<int> depth(2 * leaves - 1, 0);
    for (std::size_t node = 2 * leaves - 1; node-- > 0;)
        depth[node] = node == 2 * leaves - 2 ? 0 : depth[parent[node]] + 1;

    // How many leaves sit at each depth; depths beyond the limit are folded back while keeping the
    // code complete (the sum of 2^-length stays 1).
    std::vector<std::size_t> atLength(static_cast<std::size_t>(std::max<int>(maxLength, 1)) + 1, 0);
    bool tooLong = false;
    for (std::size_t i = 0; i < leaves; ++i) {
        if (depth[i] > maxLength) {
            tooLong = true;
            ++atLength[static_cast<std::size_t>(maxLength)];
        } else {
            ++atLength[static_cast<std::size_t>(depth[i])];
        }
    }
    if (tooLong) {
        const auto limit = static_cast<std::size_t>(maxLength);
        std::uint64_t kraft = 0;
        for (std::size_t len = 1; len <= limit; ++len)
            kraft += static_cast<std::uint64_t>(atLength[len]) << (limit - len);
        const std::uint64_t full = std::uint64_t{1} << limit;
        while (kraft > full) {
            // Move one leaf from the longest length up by splitting a shorter leaf.
            --atLength[limit];
            for (std::size_t len = limit - 1; len > 0; --len) {
                if (atLength[len] != 0) {
                    --atLength[len];
                    atLength[len + 1] += 2;
                    break;
                }
            }
            --kraft;
        }
    }
    // The most frequent symbols get the shortest codes.
    std::size_t next = leaves;
    for (std::size_t len = 1; len < atLength.size(); ++len)
        for (std::size_t k = 0; k < atLength[len]; ++k)
            lengths[symbols[--next]] = static_cast<std::uint8_t>(len);
    return lengths;
}

std::vector<std::uint16_t> CanonicalCodes(std::span<const std::uint8_t> lengths)
{
    std::uint32_t perLength[18] = {};
    for (std::uint8_t len : lengths)
        if (len <= 16)
            ++perLength[len];
    perLength[0] = 0;
    std::uint32_t start[18] = {};
    for (int len = 1; len <= 16; ++len)
        start[len + 1] = (start[len] + perLength[len]) << 1;
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0)
            codes[s] = static_cast<std::uint16_t>(start[lengths[s]]++);
    return codes;
}

}  // namespace sorenta::lzh
