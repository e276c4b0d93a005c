#include "files/FileSystem.h"

#include <system_error>

namespace sorenta {

bool FileExists(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status);
}

std::vector<std::string> ListOrdinaryFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return names;
    // A listing that fails half way (a folder removed meanwhile, an I/O error) gives what was read so far.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::filesystem::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (name.starts_with("."))
            continue;
        // The entry's type as the listing gave it, where the file system tells it: no stat for each file
        // of a store of thousands.
        std::error_code statusError;
        if (entry.is_symlink(statusError) || statusError || !entry.is_regular_file(statusError) || statusError)
            continue;
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace sorenta
