#include "import/FetchImage.h"

#include "model/SiteAddress.h"
#include "platform/AtomicFile.h"

#include <memory>

namespace sorenta {

std::string ImageFileName(const std::string& address)
{
    if (!IsWebAddress(address))
        return {};
    const std::size_t slash = address.rfind('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f)
            return {};
    }
    return name;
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

void FetchImages(HttpClient& http, const std::filesystem::path& imageFolder, const std::vector<std::string>& addresses)
{
    std::vector<ImageDownload> downloads;
    std::vector<HttpTransfer> transfers;
    downloads.reserve(addresses.size());
    transfers.reserve(addresses.size());
    for (const std::string& address : addresses) {
        const std::string name = ImageFileName(address);
        if (name.empty())
            continue;
        downloads.push_back(ImageDownload{imageFolder / name, nullptr, false});
        transfers.emplace_back();
        transfers.back().address = address;
    }
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        ImageDownload* download = &downloads[i];
        transfers[i].sink = [download](std::string_view bytes) { return download->Write(bytes); };
    }
    http.Perform(transfers, [&](std::size_t index) {
        downloads[index].Finish(transfers[index].response);
        return true;
    });
}

std::string FetchImage(HttpClient& http, const std::filesystem::path& imageFolder, const std::string& address)
{
    std::string name = ImageFileName(address);
    if (!name.empty())
        FetchImages(http, imageFolder, {address});
    return name;
}

}  // namespace sorenta
