/*
 * Wraps system and liburing calls so that a chosen one can be made to fail on demand.
 * FailSystemCall plans a failure for one kind of call, and each wrapper asks FailsNow before it
 * goes to the real function. The plans are shared by the whole process and counted atomically, so
 * calls from several threads use up the same countdown. With no plan set, the wrappers pass their
 * arguments and results straight through.
 */
#include "platform/posix/SystemCalls.h"

#include <fcntl.h>
#include <liburing.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Atomic, because the flushing threads call through the table too.
struct PlannedFailure {
    // Calls left up to and including the one that fails; 0 means no failure is planned.
    std::atomic<int> countdown{0};
    std::atomic<int> error{0};
};

// Indexed by the enumerator's value, so Count has to stay greater than every other enumerator.
PlannedFailure planned[static_cast<int>(SystemCall::Count)];

// True when this call is the one chosen to fail; errno then holds its error.
bool FailsNow(SystemCall call)
{
    PlannedFailure& failure = planned[static_cast<int>(call)];
    int left = failure.countdown.load();
    // A failed exchange reloads `left`, so each call takes exactly one step even when threads
    // race. Afterwards `left` is the value before that step: with a countdown of 3, successive
    // calls see 3, 2 and 1, the third fails, and later ones see 0 and go through.
    while (left > 0 && !failure.countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1)
        return false;
    errno = failure.error;
    return true;
}

}  // namespace

void FailSystemCall(SystemCall call, int nth, int error)
{
    // The error is stored before the countdown, so a thread that reaches the failing call finds
    // its error already in place.
    planned[static_cast<int>(call)].error = error;
    planned[static_cast<int>(call)].countdown = nth;
}

void ClearSystemCallFailures()
{
    for (PlannedFailure& failure : planned) {
        failure.countdown = 0;
        failure.error = 0;
    }
}

bool SystemCallFailurePending(SystemCall call)
{
    // Stays true until the planned call has been made, which shows whether a plan was reached at
    // all.
    return planned[static_cast<int>(call)].countdown > 0;
}

namespace sys {

int fstatat(int dir, const char* path, struct stat* status, int flags)
{
    // A planned failure leaves `status` unfilled, so callers may read it only after a 0.
    return FailsNow(SystemCall::Fstatat) ? -1 : ::fstatat(dir, path, status, flags);
}

int fstat(int fd, struct stat* status)
{
    return FailsNow(SystemCall::Fstat) ? -1 : ::fstat(fd, status);
}

int open(const char* path, int flags, mode_t mode)
{
    return FailsNow(SystemCall::Open) ? -1 : ::open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, mode_t mode)
{
    return FailsNow(SystemCall::Openat) ? -1 : ::openat(dir, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    return FailsNow(SystemCall::Write) ? -1 : ::write(fd, data, size);
}

int close(int fd)
{
    // The descriptor is really closed even when failure is reported; otherwise it would leak, as
    // callers do not close it again.
    if (FailsNow(SystemCall::Close)) {
        ::close(fd);
        return -1;
    }
    return ::close(fd);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    // When the failure is planned the real call is skipped, so nothing has moved on disk.
    return FailsNow(SystemCall::Renameat2) ? -1 : ::renameat2(fromDir, from, toDir, to, flags);
}

int unlinkat(int dir, const char* path, int flags)
{
    return FailsNow(SystemCall::Unlinkat) ? -1 : ::unlinkat(dir, path, flags);
}

int mkdirat(int dir, const char* path, mode_t mode)
{
    return FailsNow(SystemCall::Mkdirat) ? -1 : ::mkdirat(dir, path, mode);
}

char* getcwd(char* buffer, size_t size)
{
    return FailsNow(SystemCall::Getcwd) ? nullptr : ::getcwd(buffer, size);
}

char* realpath(const char* path, char* resolved)
{
    return FailsNow(SystemCall::Realpath) ? nullptr : ::realpath(path, resolved);
}

DIR* opendir(const char* path)
{
    return FailsNow(SystemCall::Opendir) ? nullptr : ::opendir(path);
}

dirent* readdir(DIR* listing)
{
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before FailsNow, which would otherwise lose the planned error.
    errno = 0;
    return FailsNow(SystemCall::Readdir) ? nullptr : ::readdir(listing);
}

// As with close, a failed closedir has still released the listing.
int closedir(DIR* listing)
{
    if (FailsNow(SystemCall::Closedir)) {
        // The real closedir may change errno, so the planned value is kept across it.
        int error = errno;
        ::closedir(listing);
        errno = error;
        return -1;
    }
    return ::closedir(listing);
}

ssize_t read(int fd, void* buffer, size_t size)
{
    return FailsNow(SystemCall::Read) ? -1 : ::read(fd, buffer, size);
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* status)
{
    return FailsNow(SystemCall::Statx) ? -1 : ::statx(dir, path, flags, mask, status);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    return FailsNow(SystemCall::Linkat) ? -1 : ::linkat(fromDir, from, toDir, to, flags);
}

int fchmod(int fd, mode_t mode)
{
    return FailsNow(SystemCall::Fchmod) ? -1 : ::fchmod(fd, mode);
}

int fdatasync(int fd)
{
    return FailsNow(SystemCall::Fdatasync) ? -1 : ::fdatasync(fd);
}

int sync_file_range(int fd, off_t offset, off_t size, unsigned flags)
{
    return FailsNow(SystemCall::SyncFileRange) ? -1 : ::sync_file_range(fd, offset, size, flags);
}

int fstatfs(int fd, struct statfs* status)
{
    return FailsNow(SystemCall::Fstatfs) ? -1 : ::fstatfs(fd, status);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size)
{
    return FailsNow(SystemCall::Fgetxattr) ? -1 : ::fgetxattr(fd, name, value, size);
}

int fsync(int fd)
{
    return FailsNow(SystemCall::Fsync) ? -1 : ::fsync(fd);
}

int io_uring_queue_init(unsigned entries, struct io_uring* ring, unsigned flags)
{
    // liburing returns a negative errno value instead of setting errno, so the planned error is
    // handed back in that form, here and in the two wrappers below.
    return FailsNow(SystemCall::IoUringQueueInit) ? -errno : ::io_uring_queue_init(entries, ring, flags);
}

int io_uring_submit(struct io_uring* ring)
{
    return FailsNow(SystemCall::IoUringSubmit) ? -errno : ::io_uring_submit(ring);
}

int io_uring_wait_cqe(struct io_uring* ring, struct io_uring_cqe** completion)
{
    // A planned EINTR comes back as -EINTR, which AwaitRingFlush answers by waiting again;
    // `completion` is not set on a planned failure.
    return FailsNow(SystemCall::IoUringWaitCqe) ? -errno : ::io_uring_wait_cqe(ring, completion);
}

}  // namespace sys
