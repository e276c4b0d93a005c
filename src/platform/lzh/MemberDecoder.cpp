/*
 * Decodes one archive member through liblhasa. The library pulls compressed bytes through
 * ReadCompressed, and DecodeMember passes the decoded blocks to the caller's write function.
 * Reading uses pread at explicit offsets, so the descriptor's own file position is neither used
 * nor moved.
 */
#include "platform/lzh/MemberDecoder.h"

#include <algorithm>
#include <cerrno>
#include <lha_decoder.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace sorenta::lzh {

namespace {

// The compressed bytes that the decoder asks for, read from the archive file at their place.
struct CompressedSource {
    int fd;
    std::uint64_t position;
    // Falls by as much as position rises, so their sum stays at the end of the member's data.
    std::uint64_t remaining;
};

std::size_t ReadCompressed(void* buffer, std::size_t size, void* data)
{
    auto& source = *static_cast<CompressedSource*>(data);
    // Keeps the decoder inside its member: with 100 bytes remaining, a request for 4096 reads 100
    // and the next one gets 0.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, source.remaining));
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(source.fd, static_cast<char*>(buffer) + done, wanted - done,
                                    static_cast<off_t>(source.position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // the file ends early: the decoder sees the end of its stream
        done += static_cast<std::size_t>(got);
    }
    source.position += done;
    source.remaining -= done;
    return done;
}

struct DecoderFree {
    void operator()(LHADecoder* decoder) const { lha_decoder_free(decoder); }
};

}  // namespace

bool DecodeMember(int fd, std::uint64_t dataOffset, std::uint64_t compressedLength, std::string_view method,
                  std::uint64_t length, const std::function<bool(const char*, std::size_t)>& write,
                  DecodedMember& decoded)
{
    // The library wants a NUL-terminated name, which a string_view does not promise.
    std::string name(method);
    LHADecoderType* type = lha_decoder_for_name(name.data());
    if (type == nullptr)
        return false;
    CompressedSource source{fd, dataOffset, compressedLength};
    // The decoder keeps a pointer to source, which is declared first and so outlives it.
    const std::unique_ptr<LHADecoder, DecoderFree> decoder(
        lha_decoder_new(type, ReadCompressed, &source, static_cast<std::size_t>(length)));
    if (decoder == nullptr)
        return false;
    static thread_local std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const std::size_t got = lha_decoder_read(decoder.get(), buffer.data(), buffer.size());
        if (got == 0)
            break;
        // When write refuses a block, decoding stops and decoded stays unset.
        if (!write(reinterpret_cast<const char*>(buffer.data()), got))
            return false;
    }
    // True means only that the stream came to its end. Truncated data can end here too, so the
    // caller has to compare length and CRC with the header.
    decoded.length = lha_decoder_get_length(decoder.get());
    decoded.crc = lha_decoder_get_crc(decoder.get());
    return true;
}

}  // namespace sorenta::lzh
