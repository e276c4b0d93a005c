#pragma once

#include <filesystem>
#include <string_view>

namespace sorenta {

// Writes the bytes to a new file beside the target and renames it over the target, so a crash or a
// full disk never leaves a truncated file. A replaced file keeps its permissions. Returns false (and
// leaves the target as it was) on failure.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// A file in the target's folder that becomes the target only when Commit succeeds; dropped otherwise.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Append(std::string_view bytes);
    // Flushes, closes and renames over the target; false when any step (or an earlier Append) failed.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace sorenta
