#include "lzh/Lh5BlockWriter.h"

#include "lzh/BitWriter.h"
#include "lzh/HuffmanCode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace sorenta::lzh {

namespace {

// Codes per block: enough to pay for the trees, few enough to follow the statistics of the data.
constexpr std::size_t kBlockCodes = 16384;

int CharCode(const Token& token) { return token.length == 0 ? token.value : 256 + token.length - static_cast<int>(kMinMatch); }

// Position code: 0 for distance 1, else the bit length of distance - 1, followed by its lower bits.
int PositionCode(std::uint32_t distance)
{
    const std::uint32_t d = distance - 1;
    return d == 0 ? 0 : std::bit_width(d);
}

struct Tree {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> codes;
    int single = -1;  // the one symbol when the tree has fewer than two used symbols

    void Put(BitWriter& bits, int symbol) const
    {
        bits.Put(lengths[static_cast<std::size_t>(symbol)], codes[static_cast<std::size_t>(symbol)]);
    }
};

Tree BuildTree(std::span<const std::uint32_t> frequencies)
{
    Tree tree;
    tree.lengths = HuffmanLengths(frequencies, kMaxCodeLength);
    tree.codes = CanonicalCodes(tree.lengths);
    int used = 0;
    int last = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s)
        if (frequencies[s] != 0) {
            ++used;
            last = static_cast<int>(s);
        }
    if (used < 2)
        tree.single = last;
    return tree;
}

// The lengths of the position tree or of the tree that codes the character tree's lengths.
// Lengths up to 6 take three bits; longer ones are 7 written as "111" and one more 1 bit per step.
// After `special` lengths a two-bit count of following zero lengths (0..3) is written.
void WritePtLengths(BitWriter& bits, std::span<const std::uint8_t> lengths, int countBits, int special)
{
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[static_cast<std::size_t>(n - 1)] == 0)
        --n;
    bits.Put(countBits, static_cast<std::uint32_t>(n));
    int i = 0;
    while (i < n) {
        const int k = lengths[static_cast<std::size_t>(i++)];
        if (k <= 6)
            bits.Put(3, static_cast<std::uint32_t>(k));
        else
            bits.Put(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[static_cast<std::size_t>(i + zeros)] == 0)
                ++zeros;
            bits.Put(2, static_cast<std::uint32_t>(zeros));
            i += zeros;
        }
    }
}

// Walks the character tree's lengths, calling emit(symbol, extraBits, extraValue) for each step of the
// run-length code: 0 = one zero, 1 = 3..18 zeros, 2 = 20.. zeros, k + 2 = length k.
template <typename Emit>
void WalkCharLengths(std::span<const std::uint8_t> lengths, Emit&& emit)
{
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[static_cast<std::size_t>(n - 1)] == 0)
        --n;
    int i = 0;
    while (i < n) {
        const int k = lengths[static_cast<std::size_t>(i++)];
        if (k != 0) {
            emit(k + 2, 0, 0u);
            continue;
        }
        int run = 1;
        while (i < n && lengths[static_cast<std::size_t>(i)] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            for (int r = 0; r < run; ++r)
                emit(0, 0, 0u);
        } else if (run <= 18) {
            emit(1, 4, static_cast<std::uint32_t>(run - 3));
        } else if (run == 19) {
            emit(0, 0, 0u);
            emit(1, 4, 15u);
        } else {
            emit(2, kCharCountBits, static_cast<std::uint32_t>(run - 20));
        }
    }
}

int TrimmedCount(std::span<const std::uint8_t> lengths)
{
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[static_cast<std::size_t>(n - 1)] == 0)
        --n;
    return n;
}

void WriteBlock(BitWriter& bits, std::span<const Token> tokens)
{
    std::array<std::uint32_t, kCharCodes> charFrequency{};
    std::array<std::uint32_t, kPositionCodes> positionFrequency{};
    for (const Token& token : tokens) {
        ++charFrequency[static_cast<std::size_t>(CharCode(token))];
        if (token.length != 0)
            ++positionFrequency[static_cast<std::size_t>(PositionCode(token.value))];
    }
    const Tree chars = BuildTree(charFrequency);
    bits.Put(16, static_cast<std::uint32_t>(tokens.size()));

    if (chars.single < 0) {
        std::array<std::uint32_t, kLengthCodes> lengthFrequency{};
        WalkCharLengths(chars.lengths, [&](int symbol, int, std::uint32_t) { ++lengthFrequency[static_cast<std::size_t>(symbol)]; });
        const Tree lengthTree = BuildTree(lengthFrequency);
        if (lengthTree.single < 0) {
            WritePtLengths(bits, lengthTree.lengths, kLengthCountBits, 3);
        } else {
            bits.Put(kLengthCountBits, 0);
            bits.Put(kLengthCountBits, static_cast<std::uint32_t>(lengthTree.single));
        }
        bits.Put(kCharCountBits, static_cast<std::uint32_t>(TrimmedCount(chars.lengths)));
        WalkCharLengths(chars.lengths, [&](int symbol, int extraBits, std::uint32_t extra) {
            if (lengthTree.single < 0)
                lengthTree.Put(bits, symbol);
            bits.Put(extraBits, extra);
        });
    } else {
        bits.Put(kLengthCountBits, 0);
        bits.Put(kLengthCountBits, 0);
        bits.Put(kCharCountBits, 0);
        bits.Put(kCharCountBits, static_cast<std::uint32_t>(chars.single));
    }

    const Tree positions = BuildTree(positionFrequency);
    if (positions.single < 0) {
        WritePtLengths(bits, positions.lengths, kPositionCountBits, -1);
    } else {
        bits.Put(kPositionCountBits, 0);
        bits.Put(kPositionCountBits, static_cast<std::uint32_t>(positions.single));
    }

    for (const Token& token : tokens) {
        if (chars.single < 0)
            chars.Put(bits, CharCode(token));
        if (token.length == 0)
            continue;
        const int p = PositionCode(token.value);
        if (positions.single < 0)
            positions.Put(bits, p);
        if (p > 1)
            bits.Put(p - 1, (token.value - 1) & ((1u << (p - 1)) - 1));
    }
}

}  // namespace

void WriteLh5Blocks(std::span<const Token> tokens, std::string& out)
{
    BitWriter bits(out);
    for (std::size_t start = 0; start < tokens.size(); start += kBlockCodes)
        WriteBlock(bits, tokens.subspan(start, std::min(kBlockCodes, tokens.size() - start)));
    bits.Flush();
}

}  // namespace sorenta::lzh
