#pragma once

#include <filesystem>
#include <string>

namespace sorenta {

// Why a file could not be written, for a message that names the real cause: the error of the step
// that failed (ENOSPC when the disk is full) and the folder the file was to go into.
struct WriteFailure {
    int error = 0;  // 0: no failure known
    std::filesystem::path folder;

    explicit operator bool() const { return error != 0; }
    bool NoSpace() const;
};

// Keeps the first failure of several.
void KeepFirst(WriteFailure& kept, const WriteFailure& failure);

// One line for the user, in Japanese, that says what failed when a disk is full: no space left in the
// folder; empty for other failures, whose messages already say what to do.
std::string WriteFailureLine(const WriteFailure& failure);

// The message, and the failure's line below it (CR LF between) when there is one.
std::string WithWriteFailureLine(std::string message, const WriteFailure& failure);

}  // namespace sorenta
