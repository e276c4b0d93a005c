// Preloaded into a process under test (LD_PRELOAD): the folder that FULL_DISK_FOLDER names behaves as
// if its file system were full. Every write into a file directly in that folder fails with ENOSPC;
// files elsewhere and the folder's entries (new names, renames) are left alone, as on a real full
// disk where a new empty file may still be made.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

// True when fd is an ordinary file directly in the full folder.
static int InFullFolder(int fd)
{
    const char* named = getenv("FULL_DISK_FOLDER");
    char full[4096];
    if (named == NULL || *named == '\0' || realpath(named, full) == NULL)
        return 0;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == NULL)
        return 0;
    *slash = '\0';
    return strcmp(path, full) == 0;
}

#define FULL_OR_NEXT(name, type, call, ...)                                                                   \
    do {                                                                                                       \
        if (InFullFolder(fd)) {                                                                                \
            errno = ENOSPC;                                                                                    \
            return -1;                                                                                         \
        }                                                                                                      \
        type next;                                                                                             \
        void* symbol = Next(name);                                                                             \
        memcpy(&next, &symbol, sizeof next);                                                                   \
        return next call;                                                                                      \
    } while (0)

typedef ssize_t (*WriteFunction)(int, const void*, size_t);
typedef ssize_t (*PwriteFunction)(int, const void*, size_t, off_t);
typedef ssize_t (*WritevFunction)(int, const struct iovec*, int);
typedef ssize_t (*CopyRangeFunction)(int, off_t*, int, off_t*, size_t, unsigned int);
typedef int (*FallocateFunction)(int, int, off_t, off_t);

ssize_t write(int fd, const void* data, size_t size) { FULL_OR_NEXT("write", WriteFunction, (fd, data, size)); }
ssize_t pwrite(int fd, const void* data, size_t size, off_t at) { FULL_OR_NEXT("pwrite", PwriteFunction, (fd, data, size, at)); }
ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) { FULL_OR_NEXT("pwrite64", PwriteFunction, (fd, data, size, at)); }
ssize_t writev(int fd, const struct iovec* pieces, int count) { FULL_OR_NEXT("writev", WritevFunction, (fd, pieces, count)); }
int fallocate(int fd, int mode, off_t at, off_t length) { FULL_OR_NEXT("fallocate", FallocateFunction, (fd, mode, at, length)); }

ssize_t copy_file_range(int in, off_t* inAt, int out, off_t* outAt, size_t size, unsigned int flags)
{
    const int fd = out;
    FULL_OR_NEXT("copy_file_range", CopyRangeFunction, (in, inAt, out, outAt, size, flags));
}
