#pragma once

#include "net/HttpClient.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorenta {

// The file name under which an image address is stored: the name a browser showing the stored page
// (read as Shift_JIS) asks the file system for. That is the text after the address's last "/", up to
// a "?" or "#", with code page 932 text turned into UTF-8 and percent escapes decoded. Empty (refused)
// when the address is not a web address, or the name is empty, "." or "..", or holds a slash, a
// backslash, a colon or a control character, so a name never leaves the image folder.
std::string ImageFileName(const std::string& address);

// The address a browser reading the page as Shift_JIS asks the site for: the path's code page 932
// text in UTF-8 (the query keeps its bytes). The client percent-encodes it on the wire.
std::string ImageRequestAddress(const std::string& address);

// What became of a list of image downloads. A download that fails is not reported, except one that
// ran out of time (the site is then taken as failing) or was aborted for a stop.
struct ImageFetchResult {
    bool timedOut = false;
    bool aborted = false;
    // The address and what went wrong, for the first such download.
    std::string detail;
};

// Downloads the image into the image folder under ImageFileName, replacing a file of that name.
// The body goes to a temporary file beside the target, which is renamed over it only when the
// transfer completed with a success status, so a failed download keeps the earlier copy.
// Returns the name, or empty text when the address was refused. A failed download is not reported.
std::string FetchImage(HttpClient& http, const std::filesystem::path& imageFolder, const std::string& address);

// FetchImage for each address, downloaded concurrently but renamed into place in list order, so of
// two addresses with the same file name the later one's image is the one that stays.
ImageFetchResult FetchImages(HttpClient& http, const std::filesystem::path& imageFolder,
                             const std::vector<std::string>& addresses);

}  // namespace sorenta
