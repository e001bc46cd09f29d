/* Loaded with LD_PRELOAD into a program under test: every fsync of a directory fails with EIO, as
   on a disk that fails under the game; fsync of anything else is the system's own. The end-to-end
   test of saves whose directory cannot be synced after the rename runs the real game with it. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>

int fsync(int fd) {
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EIO;
        return -1;
    }
    int (*system_fsync)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return system_fsync ? system_fsync(fd) : -1;
}
