#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorenta::lzh {

// One of the two archiver command lines:
//   a "ARCHIVE" "FOLDER/PATTERN"   add the files of FOLDER that match PATTERN
//   e "ARCHIVE" "FOLDER/"          extract every member into FOLDER (the final "/" may be left out)
// The command letter, one blank, the first path in double quotes, one blank, the second in double
// quotes, nothing else. Paths are UTF-8 and may not be empty or hold a double quote.
struct UnlhaCommand {
    char command = 0;       // 'a' or 'e'
    std::string archive;
    std::string folder;     // without the pattern; "/" for the root
    std::string pattern;    // 'a' only
};

std::optional<UnlhaCommand> ParseUnlhaCommandLine(std::string_view commandLine);

}  // namespace sorenta::lzh
