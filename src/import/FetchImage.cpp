/*
 * Turns image addresses into local file names and request addresses, and downloads the images into
 * a folder. FetchImages drops the addresses that yield no usable name, then pairs each remaining
 * transfer with a download at the same index. Received bytes go through the transfer's sink into a
 * temporary file, and the completion callback commits or discards that file according to the
 * response. FetchImage takes the same path with a list of one.
 */
#include "import/FetchImage.h"

#include "model/SiteAddress.h"
#include "files/AtomicFile.h"
#include "text/CodePage932.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace sorenta {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and hexadecimal, so a broken or cut-off escape such as "%zz"
        // or "%4" stays as literal text, while "%41" becomes 4 * 16 + 1 = 65, the letter "A".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Code page 932 text as UTF-8; text that is not code page 932 keeps its bytes (a browser would not
// find such a name either way).
std::string Cp932AsUtf8(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::optional<std::string> utf8 = Cp932ToUtf8Exactly(text);
    return utf8 ? std::move(*utf8) : std::string(text);
}

}  // namespace

std::string ImageFileName(const std::string& address)
{
    if (!IsWebAddress(address))
        return {};
    const std::size_t slash = address.rfind('/');
    std::string_view segment = std::string_view(address).substr(slash == std::string::npos ? 0 : slash + 1);
    segment = segment.substr(0, segment.find_first_of("?#"));
    // The conversion comes before the decoding, so bytes written as percent escapes are not
    // converted from code page 932 but enter the name as they are.
    const std::string name = PercentDecoded(Cp932AsUtf8(segment));
    // The checks run on the decoded name, so "%2e%2e" is refused as ".." and "a%2Fb" for its
    // slash.
    if (name.empty() || name == "." || name == "..")
        return {};
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f)
            return {};
    }
    return name;
}

std::string ImageRequestAddress(const std::string& address)
{
    const std::size_t query = address.find('?');
    if (query == std::string::npos)
        return Cp932AsUtf8(address);
    return Cp932AsUtf8(std::string_view(address).substr(0, query)) + address.substr(query);
}

namespace {

// One image on its way: the temporary file is made when the first bytes arrive.
struct ImageDownload {
    std::filesystem::path target;
    std::unique_ptr<AtomicFileWriter> writer;
    bool failed = false;

    bool Write(std::string_view bytes)
    {
        if (!writer)
            writer = std::make_unique<AtomicFileWriter>(target, FileSync::kFile);
        // Once set, failed stays set, so a later append that succeeds cannot make Finish commit a
        // file with a gap in it.
        if (!writer->IsOpen() || !writer->Append(bytes))
            failed = true;
        return !failed;
    }

    void Finish(const HttpResponse& response)
    {
        if (!response.IsSuccess() || failed) {
            if (writer)
                writer->Discard();
        } else {
            // An empty image is still an image of the site.
            if (!writer)
                writer = std::make_unique<AtomicFileWriter>(target, FileSync::kFile);
            writer->Commit();
        }
        writer.reset();
    }
};

}  // namespace

ImageFetchResult FetchImages(HttpClient& http, const std::filesystem::path& imageFolder,
                             const std::vector<std::string>& addresses)
{
    std::vector<ImageDownload> downloads;
    std::vector<HttpTransfer> transfers;
    downloads.reserve(addresses.size());
    transfers.reserve(addresses.size());
    for (const std::string& address : addresses) {
        const std::string name = ImageFileName(address);
        // A refused address takes no place in either vector, so the two stay in step with each
        // other but not with addresses.
        if (name.empty())
            continue;
        downloads.push_back(ImageDownload{imageFolder / name, nullptr, false});
        transfers.emplace_back();
        transfers.back().address = ImageRequestAddress(address);
    }
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        // The sinks keep pointers into downloads, so they are set only after the vector is filled,
        // and it must not reallocate before Perform returns.
        ImageDownload* download = &downloads[i];
        transfers[i].sink = [download](std::string_view bytes) { return download->Write(bytes); };
    }
    ImageFetchResult result;
    http.Perform(transfers, [&](std::size_t index) {
        const HttpResponse& response = transfers[index].response;
        downloads[index].Finish(response);
        if ((response.timedOut || response.aborted) && !result.timedOut && !result.aborted) {
            result.timedOut = response.timedOut;
            result.aborted = response.aborted;
            result.detail = transfers[index].address + ": " + response.error;
        }
        return true;
    });
    return result;
}

std::string FetchImage(HttpClient& http, const std::filesystem::path& imageFolder, const std::string& address)
{
    std::string name = ImageFileName(address);
    if (!name.empty())
        FetchImages(http, imageFolder, {address});
    return name;
}

}  // namespace sorenta
