#pragma once

#include "lzh/ArchiveResult.h"

#include <cstdint>
#include <filesystem>

namespace sorenta {

// The LZH archiver entry. commandLine is one of
//   a "ARCHIVE" "FOLDER/*"   add the ordinary files of FOLDER that match the pattern to ARCHIVE
//                            (".lzh" appended when ARCHIVE has no extension; members of the same
//                            name replaced, others kept)
//   e "ARCHIVE" "FOLDER/"    extract every member into FOLDER under its bare name, replacing files
// with UTF-8 paths. Returns 0 on success; 1 for a command line of another form, 2 when the archive or
// folder cannot be read or written, 3 when a member could not be stored or extracted. When
// outputBuffer is given, a short report (or the error) is written into it, NUL-terminated, within
// bufferSize bytes. owner is the window that anything shown would belong to; nothing is shown here.
std::int32_t Unlha(void* owner, const char* commandLine, char* outputBuffer, std::uint32_t bufferSize);

// What RunArchiver does with the folder.
enum class ArchiveOperation {
    kAddFolder,      // as "a": every ordinary file of the folder into the archive
    kExtractFolder,  // as "e": every member into the folder
};

// The archiver on paths as they are (any character, double quotes too), without a command line;
// the result codes are Unlha's.
lzh::ArchiveResult RunArchiver(const std::filesystem::path& archive, const std::filesystem::path& folder,
                               ArchiveOperation operation);

// True when the archiver can be used (it is built in and its reader library is linked).
bool ArchiverAvailable();

}  // namespace sorenta
