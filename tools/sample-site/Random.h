#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sorenta::site {

// A small deterministic generator: the same key gives the same content on every run and machine.
class Random {
public:
    explicit Random(std::string_view key)
    {
        std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : key) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        state_ = hash;
    }

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);  // splitmix64
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. bound-1.
    int Below(int bound) { return bound <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
    // True with the given chance in percent.
    bool Percent(int chance) { return Below(100) < chance; }

    template <typename T>
    const T& Pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t state_;
};

}  // namespace sorenta::site
