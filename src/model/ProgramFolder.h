#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sorenta {

// Why a program folder was chosen; the command-line tool's help names it.
enum class ProgramFolderSource {
    Environment,       // $GETSORENTA_HOME
    ExecutableFolder,  // a portable copy: the folder of the executable
    UserDataFolder,    // the installed program: $XDG_DATA_HOME/GetSorenta
};

struct ProgramFolderChoice {
    std::filesystem::path folder;
    ProgramFolderSource source = ProgramFolderSource::ExecutableFolder;
};

// What the choice depends on, injected so that every case can be tried.
struct ProgramFolderInputs {
    // Built with GETSORENTA_INSTALLED: the copy in bin of an installed package.
    bool installed = false;
    std::filesystem::path executableFolder;
    // An environment variable, empty when unset.
    std::function<std::string(std::string_view)> environment;
    // The user's home folder when $HOME is unset or empty.
    std::function<std::filesystem::path()> accountHome;
};

// The folder that holds the settings file, "html" and "image". $GETSORENTA_HOME wins. A portable copy
// uses the folder of the executable; the installed program too when a settings file lies beside it,
// else $XDG_DATA_HOME/GetSorenta (an unset or relative $XDG_DATA_HOME means ~/.local/share).
// Decided by the build and by files only, never by whether a folder can be written.
ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs);

// True in the build of an installed package (the option GETSORENTA_INSTALLED).
bool IsInstalledBuild();

// The choice for this process (its build, environment and executable).
ProgramFolderChoice ChooseProgramFolder();

// The chosen folder of this process; the user data folder is created on first use.
std::filesystem::path ProgramFolder();

// Creates the user data folder when that is the choice and it is missing.
void PrepareProgramFolder(const ProgramFolderChoice& choice);

// The folder of the running executable (from /proc/self/exe).
std::filesystem::path ExecutableFolder();

}  // namespace sorenta
