// The system calls of the Linux layer go through this table, so that a test
// can make the Nth call of one of them fail with a chosen errno and drive the
// real code down each of its error paths. Left out are the calls whose
// failure has a single answer the code already gives without them: the
// random seed (getrandom falls back to the time), the account's home
// (getpwuid), the reads of /sys and /proc/fs that choose a barrier (a file
// that cannot be read chooses the safe one), the descriptor limit, the
// close of a look's O_PATH folder, and the duplicate of info/ handed to the
// preparing thread (without it nothing is prepared, and each item is
// handled directly).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <cstddef>

struct io_uring;
struct io_uring_cqe;

enum class SystemCall {
    Fstatat,
    Fstat,
    Open,
    Openat,
    Write,
    Close,
    Renameat2,
    Unlinkat,
    Mkdirat,
    Getcwd,
    Realpath,
    Opendir,
    Readdir,
    Closedir,
    Read,
    Statx,
    Linkat,
    Fchmod,
    Fdatasync,
    SyncFileRange,
    Fstatfs,
    Fgetxattr,
    Readlinkat,
    Fsync,
    IoUringQueueInit,
    IoUringSubmit,
    IoUringWaitCqe,
    Count
};

// Makes the nth call from now (1 for the next one) of `call` fail with
// `error` (for a write, error 0 makes it write nothing). Several failures of one call may be planned; each counts from
// the calls made when it was planned.
void FailSystemCall(SystemCall call, int nth, int error);
// The same, and every call of `call` after the nth fails too, as a
// filesystem that has gone away keeps failing.
void FailSystemCallFrom(SystemCall call, int nth, int error);
void ClearSystemCallFailures();
// True while a planned failure of `call` has not yet been reached.
bool SystemCallFailurePending(SystemCall call);

namespace sys {

int fstatat(int dir, const char* path, struct stat* status, int flags);
int fstat(int fd, struct stat* status);
int open(const char* path, int flags, mode_t mode = 0);
int openat(int dir, const char* path, int flags, mode_t mode = 0);
ssize_t write(int fd, const void* data, size_t size);
int close(int fd);
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
int unlinkat(int dir, const char* path, int flags);
int mkdirat(int dir, const char* path, mode_t mode);
char* getcwd(char* buffer, size_t size);
char* realpath(const char* path, char* resolved);
// The folder `path` relative to `dir`, opened for listing.
DIR* opendirat(int dir, const char* path);
// Null with errno 0 at the end of the listing, with errno set on a failure.
dirent* readdir(DIR* listing);
int closedir(DIR* listing);
ssize_t read(int fd, void* buffer, size_t size);
int statx(int dir, const char* path, int flags, unsigned mask, struct statx* status);
// Kernels before 5.8 answer statx without a mount id and without the
// mount-root attribute; the tests take that route on any kernel with this.
void HideMountIds(bool hidden);
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int fchmod(int fd, mode_t mode);
int fdatasync(int fd);
int sync_file_range(int fd, off_t offset, off_t size, unsigned flags);
int fstatfs(int fd, struct statfs* status);
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
ssize_t readlinkat(int dir, const char* path, char* buffer, size_t size);
int fsync(int fd);
// As liburing's: a negative errno on failure.
int io_uring_queue_init(unsigned entries, struct io_uring* ring, unsigned flags);
int io_uring_submit(struct io_uring* ring);
int io_uring_wait_cqe(struct io_uring* ring, struct io_uring_cqe** completion);

}  // namespace sys
