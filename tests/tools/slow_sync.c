/* Preloaded into a program, makes every flush to the disk (fsync, fdatasync) take three
 * seconds longer, as on a busy disk. */
#define _GNU_SOURCE
#include <sys/syscall.h>
#include <unistd.h>

int fsync(int fd)
{
    sleep(3);
    return (int)syscall(SYS_fsync, fd);
}

int fdatasync(int fd)
{
    sleep(3);
    return (int)syscall(SYS_fdatasync, fd);
}
