#pragma once

#include <cstdint>
#include <string>

namespace sorenta::lzh {

// Writes bit fields most significant bit first, as the -lh5- stream is read.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}

    // The low `count` bits of value (count 0..24).
    void Put(int count, std::uint32_t value)
    {
        if (count == 0)
            return;
        buffer_ = (buffer_ << count) | (value & ((1u << count) - 1));
        filled_ += count;
        while (filled_ >= 8) {
            filled_ -= 8;
            out_.push_back(static_cast<char>((buffer_ >> filled_) & 0xFF));
        }
    }

    // Pads the last byte with zero bits.
    void Flush()
    {
        if (filled_ > 0)
            Put(8 - filled_, 0);
    }

private:
    std::string& out_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

}  // namespace sorenta::lzh
