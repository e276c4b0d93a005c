#pragma once

#include <filesystem>

namespace sorenta {

// The folder that holds the settings file, "html" and "image": the folder of the executable, unless
// the environment variable GETSORENTA_HOME names another one.
std::filesystem::path ProgramFolder();

// The folder of the running executable (from /proc/self/exe).
std::filesystem::path ExecutableFolder();

}  // namespace sorenta
