#pragma once

#include "files/FileLayer.h"

#include <filesystem>
#include <string_view>

namespace sorenta {

// Writes the bytes to a new file beside the target and renames it over the target, so a crash or a
// full disk never leaves a truncated file. A replaced file keeps its permissions. Returns false (and
// leaves the target as it was) on failure; failure, when given, is then told why.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileSync sync,
                         WriteFailure* failure = nullptr);

// A file in the target's folder that becomes the target only when Commit succeeds; dropped otherwise.
// A replaced file keeps its permissions.
class AtomicFileWriter : public ReplacingFile {
public:
    AtomicFileWriter(std::filesystem::path target, FileSync sync)
        : ReplacingFile(std::move(target), sync, ReplacedPermissions::kKeepTarget)
    {
    }
};

}  // namespace sorenta
