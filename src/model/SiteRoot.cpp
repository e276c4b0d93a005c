/*
 * Cuts trailing slashes from a site root.
 */
#include "model/SiteRoot.h"

namespace sorenta {

std::string SiteRootWithoutTrailingSlashes(std::string root)
{
    const std::size_t scheme = root.find("://");
    const std::size_t keep = scheme == std::string::npos ? 0 : scheme + 3;
    while (root.size() > keep && root.back() == '/')
        root.pop_back();
    return root;
}

}  // namespace sorenta
