#pragma once

#include "files/WriteFailure.h"

#include <string>

namespace sorenta::lzh {

// The outcome of one archiver command: its result code (0 = success) and a short report.
struct ArchiveResult {
    int code = 0;
    std::string report;
    // When a file could not be written (the archive, or an extracted member): why, and in which folder.
    WriteFailure writeFailure{};
};

// Result codes.
inline constexpr int kArchiveOk = 0;
inline constexpr int kArchiveBadCommand = 1;   // not one of the accepted command lines
inline constexpr int kArchiveCannotOpen = 2;   // the archive or the folder cannot be read or written
inline constexpr int kArchiveMemberFailed = 3; // a member was not stored or not extracted (CRC, name, file error)

}  // namespace sorenta::lzh
