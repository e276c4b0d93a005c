#pragma once

#include <string>
#include <string_view>

namespace sorenta {

// The bundled sample site, the default of both site addresses. It is a name: the program runs the
// sample site privately on a port of its own and sends the requests for this address there, never to
// whatever listens on port 8642.
inline constexpr std::string_view kDefaultSiteRoot = "http://127.0.0.1:8642";

// A site's root as paths are appended to it, each with its leading "/": a root typed with trailing
// slashes loses them (never the slashes of "scheme://").
std::string SiteRootWithoutTrailingSlashes(std::string root);

}  // namespace sorenta
