#pragma once

#include <filesystem>
#include <string_view>

// The life of the program's temporary files (named as IsProgramTemporaryName says): the writer holds an
// exclusive flock on its temporary from creation until the rename or removal, and the kernel drops that
// lock when the writer ends, however it ends. So a temporary that can be locked without waiting belongs
// to no running writer and is a leftover of a killed run.

namespace sorenta {

// Locks a temporary file just made under name (open as fd), waiting as long as a sweep holds it.
// False when a sweep removed the name meanwhile, and the caller makes a new temporary. Where the file
// system has no locks, the file is used unlocked.
bool LockNewTemporary(int fd, const std::filesystem::path& name);

// Removes from folder (not its subfolders) every regular file with a program temporary's name that no
// running process holds; returns how many were removed. A missing folder has none.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// For tests that kill a writer part-way: when the environment names GETSORENTA_TEST_STOP_AT_TEMPORARY,
// the process writes a line to standard error, kStoppedAtTemporary and the temporary's path, and stops
// itself (SIGSTOP), each time it has made and locked a temporary file.
inline constexpr std::string_view kStoppedAtTemporary = "stopped at temporary file ";
void StopAtTemporaryForTests(const std::filesystem::path& temporary);

}  // namespace sorenta
