/*
 * Works out the mode for new files once, reading the umask from /proc because umask() can only
 * report it by setting it.
 */
#include "files/NewFileMode.h"

#include <fstream>
#include <string>

namespace sorenta {

namespace {

mode_t ReadUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

}  // namespace

mode_t NewFileMode()
{
    // A umask of 022 gives 0644.
    static const mode_t mode = 0666 & ~ReadUmask();
    return mode;
}

}  // namespace sorenta
