// Preloaded into a process under test (LD_PRELOAD): every fsync and fdatasync is logged as a line,
// "file PATH" or "folder PATH", to the file that FSYNC_LOG names, and then made as asked.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*SyncFunction)(int);

static SyncFunction Next(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    SyncFunction function;
    memcpy(&function, &symbol, sizeof function);
    return function;
}

static void Log(int fd)
{
    const char* log = getenv("FSYNC_LOG");
    if (log == NULL)
        return;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    struct stat status;
    if (length < 0 || fstat(fd, &status) != 0)
        return;
    char line[4200];
    const int size = snprintf(line, sizeof line, "%s %.*s\n", S_ISDIR(status.st_mode) ? "folder" : "file", (int)length, path);
    // One write of an appending file per line, so lines of several threads do not mix.
    const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0)
        return;
    if (write(out, line, (size_t)size) < 0) {
    }
    close(out);
}

int fsync(int fd)
{
    Log(fd);
    return Next("fsync")(fd);
}

int fdatasync(int fd)
{
    Log(fd);
    return Next("fdatasync")(fd);
}
