#pragma once

#include "SiteOptions.h"

#include <ostream>

namespace sorenta::site {

// Writes the store an import of every region would leave: DIR/html with one stored page per region
// and day, DIR/image with every image those pages show and the two mark images. Returns the exit status.
int GenerateStore(const StoreOptions& options, std::ostream& messages);

}  // namespace sorenta::site
