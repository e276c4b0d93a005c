#pragma once

#include "files/WriteFailure.h"

#include <filesystem>
#include <string_view>

namespace sorenta {

enum class NewFileOutcome {
    Written,  // the file is there, whole
    Taken,    // the name was already taken; nothing was changed
    Failed,   // nothing was written; failure says why
};

// Writes the bytes to a new file of that name and never over one that is there: the bytes go to a
// temporary beside it first, flushed, which then takes the name only if the name is free. A crash or a
// full disk never leaves a part of the file under the name.
NewFileOutcome WriteNewFile(const std::filesystem::path& target, std::string_view bytes, WriteFailure* failure = nullptr);

}  // namespace sorenta
