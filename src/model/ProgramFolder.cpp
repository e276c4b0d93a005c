/*
 * Decides which folder holds the program's data. The choice is a function of its inputs alone; the
 * overload without arguments fills them from the build, the executable's location, the environment
 * and the account database. ProgramFolder then has the folder created if need be and returns its
 * path.
 */
#include "model/ProgramFolder.h"

#include "model/SettingsFile.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#ifndef GETSORENTA_INSTALLED
#define GETSORENTA_INSTALLED 0
#endif

namespace sorenta {

namespace {

constexpr std::string_view kUserFolderName = "GetSorenta";

std::filesystem::path AccountHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with a null result, so both are tested. The
    // home path lies in the local buffer and is copied into the returned path before that goes
    // away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

std::string Environment(std::string_view name)
{
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? value : "";
}

}  // namespace

std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path();
    return exe.parent_path();
}

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs)
{
    // An empty variable counts as unset. Making the path absolute keeps it valid if the working
    // directory changes later.
    if (const std::string home = inputs.environment("GETSORENTA_HOME"); !home.empty())
        return {std::filesystem::absolute(home), ProgramFolderSource::Environment};
    std::error_code error;
    // The error_code overload makes a failed file check count as "no settings file" instead of
    // throwing.
    if (!inputs.installed || std::filesystem::is_regular_file(SettingsFilePath(inputs.executableFolder), error))
        return {inputs.executableFolder, ProgramFolderSource::ExecutableFolder};
    // Only an absolute $XDG_DATA_HOME counts; a relative one is to be ignored.
    std::filesystem::path data = inputs.environment("XDG_DATA_HOME");
    if (!data.is_absolute()) {
        std::filesystem::path home = inputs.environment("HOME");
        // The account database is asked only when HOME gives nothing.
        if (home.empty() && inputs.accountHome)
            home = inputs.accountHome();
        data = home / ".local" / "share";
    }
    return {data.lexically_normal() / kUserFolderName, ProgramFolderSource::UserDataFolder};
}

bool IsInstalledBuild() { return GETSORENTA_INSTALLED != 0; }

ProgramFolderChoice ChooseProgramFolder()
{
    return ChooseProgramFolder({IsInstalledBuild(), ExecutableFolder(), Environment, AccountHome});
}

void PrepareProgramFolder(const ProgramFolderChoice& choice)
{
    if (choice.source != ProgramFolderSource::UserDataFolder)
        return;
    std::error_code error;
    std::filesystem::create_directories(choice.folder, error);
    // A folder that cannot be made shows up as failed writes, as any unwritable program folder does.
}

std::filesystem::path ProgramFolder()
{
    const ProgramFolderChoice choice = ChooseProgramFolder();
    PrepareProgramFolder(choice);
    return choice.folder;
}

}  // namespace sorenta
