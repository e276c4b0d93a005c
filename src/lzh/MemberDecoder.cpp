/*
 * Decompresses one archive member and hands the plain bytes to a callback. DecodeMember drives a
 * liblhasa decoder, which pulls its input through ReadCompressed from a CompressedSource. The
 * source refills its buffer at a position of its own, so the descriptor's shared offset is neither
 * used nor moved.
 */
#include "lzh/MemberDecoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <lha_decoder.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace sorenta::lzh {

namespace {

// The compressed bytes that the decoder asks for (a few at a time), read from the archive file at their
// place in large pieces.
class CompressedSource {
public:
    CompressedSource(int fd, std::uint64_t position, std::uint64_t remaining)
        : fd_(fd), position_(position), remaining_(remaining)
    {
    }

    // Returns less than size only when the member's compressed bytes are used up or the file
    // yields no more.
    std::size_t Read(std::uint8_t* out, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            if (next_ == end_ && !Fill())
                break;
            const std::size_t piece = std::min(size - done, end_ - next_);
            std::copy_n(buffer_.data() + next_, piece, out + done);
            next_ += piece;
            done += piece;
        }
        return done;
    }

private:
    bool Fill()
    {
        // The cap at remaining_ keeps the decoder out of the next member. With 70000 compressed
        // bytes, a full first read takes 65536 and the second asks for 4464.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), remaining_));
        next_ = end_ = 0;
        // Repeats only after a signal interrupted the call. A short read is accepted, as the next
        // Fill continues behind it.
        while (wanted > 0) {
            const ssize_t got = ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(position_));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;  // the file ends early: the decoder sees the end of its stream
            end_ = static_cast<std::size_t>(got);
            position_ += end_;
            remaining_ -= end_;
            return true;
        }
        return false;
    }

    int fd_;
    std::uint64_t position_;
    std::uint64_t remaining_;
    std::array<std::uint8_t, 1 << 16> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

std::size_t ReadCompressed(void* buffer, std::size_t size, void* data)
{
    return static_cast<CompressedSource*>(data)->Read(static_cast<std::uint8_t*>(buffer), size);
}

struct DecoderFree {
    void operator()(LHADecoder* decoder) const { lha_decoder_free(decoder); }
};

}  // namespace

bool DecodeMember(int fd, std::uint64_t dataOffset, std::uint64_t compressedLength, std::string_view method,
                  std::uint64_t length, const std::function<bool(const char*, std::size_t)>& write,
                  DecodedMember& decoded)
{
    // The copy supplies the terminating null that a string_view need not have.
    std::string name(method);
    LHADecoderType* type = lha_decoder_for_name(name.data());
    if (type == nullptr)
        return false;
    // Declared before the decoder and so destroyed after it, because the decoder keeps a plain
    // pointer to the source.
    const auto source = std::make_unique<CompressedSource>(fd, dataOffset, compressedLength);
    const std::unique_ptr<LHADecoder, DecoderFree> decoder(
        lha_decoder_new(type, ReadCompressed, source.get(), static_cast<std::size_t>(length)));
    if (decoder == nullptr)
        return false;
    // Shared by successive calls on a thread: write must use or copy its piece before returning,
    // and a nested DecodeMember call would overwrite that piece.
    static thread_local std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const std::size_t got = lha_decoder_read(decoder.get(), buffer.data(), buffer.size());
        // Input that runs out early also ends here, so a true result does not prove the member
        // whole; the caller has to compare decoded.length and decoded.crc with the header.
        if (got == 0)
            break;
        if (!write(reinterpret_cast<const char*>(buffer.data()), got))
            return false;
    }
    decoded.length = lha_decoder_get_length(decoder.get());
    decoded.crc = lha_decoder_get_crc(decoder.get());
    return true;
}

}  // namespace sorenta::lzh
