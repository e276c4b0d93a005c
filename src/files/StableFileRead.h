#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace sorenta {

// Reads a whole ordinary file of at most maxBytes into `bytes` (whose capacity is reused). False when
// the file cannot be opened, is larger, or changes while it is read (its size or modification time
// differ afterwards): the caller then has nothing rather than a mix of two versions. A file replaced by
// a rename while it is read is read whole in its old version.
bool ReadStableFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes);

}  // namespace sorenta
