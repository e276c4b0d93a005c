/*
 * Gives each spelling of an image name that was not itself fetched the file of a fetched name
 * equal but for ASCII letter case, when that file exists. Both sides are compared as ImageFileName
 * results, the names the downloads are stored under.
 */
#include "import/ImageCaseVariants.h"

#include "import/FetchImage.h"
#include "files/FileLayer.h"
#include "files/FileSystem.h"
#include "text/AsciiText.h"

#include <set>

namespace sorenta {

void ShareCaseVariants(const std::filesystem::path& imageFolder, const std::string& root,
                       const std::vector<std::string>& imageList, const std::vector<std::string>& imagePaths)
{
    std::vector<std::string> fetched;
    for (const std::string& entry : imageList)
        if (std::string name = ImageFileName(root + "/" + entry); !name.empty())
            fetched.push_back(std::move(name));
    // Starting from the fetched names keeps a fetched file from being replaced by a variant; with
    // a.gif fetched, a repeated A.GIF is handled once.
    std::set<std::string> done(fetched.begin(), fetched.end());
    for (const std::string& path : imagePaths) {
        const std::string name = ImageFileName(root + "/" + path);
        if (name.empty() || !done.insert(name).second)
            continue;
        // Of several fetched spellings, the one fetched later is the picture the page would show.
        const std::string* source = nullptr;
        for (const std::string& candidate : fetched)
            if (EqualsIgnoringAsciiCase(candidate, name))
                source = &candidate;
        if (source == nullptr || !FileExists(imageFolder / *source))
            continue;
        LinkOrCopyReplacing(imageFolder / *source, imageFolder / name);
    }
}

}  // namespace sorenta
