#pragma once

#include <string>
#include <string_view>

namespace sorenta {

// The bundled sample site, the default of both site addresses.
inline constexpr std::string_view kDefaultSiteRoot = "http://127.0.0.1:8642";

// A site's root as paths are appended to it, each with its leading "/": a root typed with trailing
// slashes loses them (never the slashes of "scheme://").
std::string SiteRootWithoutTrailingSlashes(std::string root);

}  // namespace sorenta
