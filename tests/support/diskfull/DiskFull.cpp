// Preloaded into a test program (LD_PRELOAD) to make a folder behave as a nearly full disk: writes
// to files under the folder take only the bytes still "free" (a short write, then ENOSPC), and
// fsync can be made to fail. Set by the test through rolvek_diskfull_set(), or for a child process
// through ROLVEK_DISKFULL_DIR, ROLVEK_DISKFULL_FREE and ROLVEK_DISKFULL_SYNC in its environment.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C" {

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char folder[PATH_MAX + 2];
static size_t folderLength;
static long long freeBytes = -1; // below 0: no limit
static int failSync;

__attribute__((visibility("default"))) void rolvek_diskfull_set(const char* dir, long long bytes, int sync)
{
    pthread_mutex_lock(&lock);
    folder[0] = '\0';
    if (dir) {
        snprintf(folder, sizeof folder, "%s/", dir);
        // The folder as the kernel names it, so the descriptors' paths compare.
        char real[PATH_MAX];
        if (realpath(dir, real))
            snprintf(folder, sizeof folder, "%s/", real);
    }
    folderLength = strlen(folder);
    freeBytes = bytes;
    failSync = sync;
    pthread_mutex_unlock(&lock);
}

__attribute__((constructor)) static void readEnvironment(void)
{
    const char* dir = getenv("ROLVEK_DISKFULL_DIR");
    if (dir && *dir) {
        const char* bytes = getenv("ROLVEK_DISKFULL_FREE");
        const char* sync = getenv("ROLVEK_DISKFULL_SYNC");
        rolvek_diskfull_set(dir, bytes ? atoll(bytes) : -1, sync && *sync == '1');
    }
}

static int underFolder(int fd)
{
    if (folderLength == 0)
        return 0;
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return strncmp(path, folder, folderLength) == 0;
}

// How much of a write of `size` bytes fits; -1 (errno ENOSPC) when nothing does.
static ssize_t allowed(int fd, size_t size)
{
    ssize_t result = ssize_t(size);
    pthread_mutex_lock(&lock);
    if (freeBytes >= 0 && size > 0 && underFolder(fd)) {
        if (freeBytes == 0) {
            result = -1;
        } else if (static_cast<long long>(size) > freeBytes) {
            result = ssize_t(freeBytes);
        }
        if (result > 0)
            freeBytes -= result;
    }
    pthread_mutex_unlock(&lock);
    if (result < 0)
        errno = ENOSPC;
    return result;
}

typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef ssize_t (*WritevFn)(int, const struct iovec*, int);
typedef int (*SyncFn)(int);

__attribute__((visibility("default"))) ssize_t write(int fd, const void* buf, size_t size)
{
    static WriteFn real;
    if (!real)
        real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    const ssize_t take = allowed(fd, size);
    return take < 0 ? -1 : real(fd, buf, size_t(take));
}

static ssize_t limitedPwrite(const char* name, int fd, const void* buf, size_t size, off_t offset)
{
    const auto real = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, name));
    const ssize_t take = allowed(fd, size);
    return take < 0 ? -1 : real(fd, buf, size_t(take), offset);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* buf, size_t size, off_t offset)
{
    return limitedPwrite("pwrite64", fd, buf, size, offset);
}

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* buf, size_t size, off_t offset)
{
    return limitedPwrite("pwrite", fd, buf, size, offset);
}

// Only the first buffer is offered, so a short write stays a short write.
__attribute__((visibility("default"))) ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static WritevFn real;
    if (!real)
        real = reinterpret_cast<WritevFn>(dlsym(RTLD_NEXT, "writev"));
    if (freeBytes < 0 || count <= 0 || !underFolder(fd))
        return real(fd, iov, count);
    return write(fd, iov[0].iov_base, iov[0].iov_len);
}

static int syncFails(int fd)
{
    pthread_mutex_lock(&lock);
    const int fails = failSync && underFolder(fd);
    pthread_mutex_unlock(&lock);
    if (fails)
        errno = EIO;
    return fails;
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static SyncFn real;
    if (!real)
        real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    return syncFails(fd) ? -1 : real(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static SyncFn real;
    if (!real)
        real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fdatasync"));
    return syncFails(fd) ? -1 : real(fd);
}

} // extern "C"
