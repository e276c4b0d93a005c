#pragma once

#include "platform/HttpClient.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorenta {

// The file name under which an image address is stored: the text after the address's last "/".
// Empty (refused) when the address is not a web address, or the name is empty, "." or "..", or holds
// a backslash, a colon or a control character, so a name never leaves the image folder.
std::string ImageFileName(const std::string& address);

// Downloads the image into the image folder under ImageFileName, replacing a file of that name.
// The body goes to a temporary file beside the target, which is renamed over it only when the
// transfer completed with a success status, so a failed download keeps the earlier copy.
// Returns the name, or empty text when the address was refused. A failed download is not reported.
std::string FetchImage(HttpClient& http, const std::filesystem::path& imageFolder, const std::string& address);

// FetchImage for each address, downloaded concurrently but renamed into place in list order, so of
// two addresses with the same file name the later one's image is the one that stays.
void FetchImages(HttpClient& http, const std::filesystem::path& imageFolder, const std::vector<std::string>& addresses);

}  // namespace sorenta
