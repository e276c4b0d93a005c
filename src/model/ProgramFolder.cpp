#include "model/ProgramFolder.h"

#include <cstdlib>
#include <system_error>

namespace sorenta {

std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path ProgramFolder()
{
    if (const char* home = std::getenv("GETSORENTA_HOME"); home != nullptr && *home != '\0')
        return std::filesystem::absolute(home);
    return ExecutableFolder();
}

}  // namespace sorenta
