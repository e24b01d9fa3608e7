/*
 * Stands between the Linux layer and the kernel, and can make chosen calls fail on demand. Each
 * wrapper in sys first asks FailsNow; when that says yes, the caller gets the call's usual failure
 * result with the planned errno, and otherwise the arguments go on to the real function. The
 * planning functions fill a table with one plan per system call, which FailsNow counts through as
 * calls arrive. The table is shared by all threads and is touched only under planLock, while the
 * atomic anyPlanned lets a run without plans skip the lock.
 */
#include "platform/linux/SystemCalls.h"

#include <fcntl.h>
#include <liburing.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct PlannedFailure {
    long at;  // the number of the call that fails, counted since the last clear
    int error;
    bool onward;  // every later call fails too
};

// Per system call: how many calls were made, and the failures planned.
struct CallPlan {
    // Stands still while failures is empty, so calls made before the first plan are not counted.
    long made = 0;
    std::vector<PlannedFailure> failures;
};

// Indexed by the enum's value, so Count must stay the last enumerator for every call to have its
// slot.
CallPlan plans[static_cast<int>(SystemCall::Count)];
// The flushing threads call through the table too. A run with nothing
// planned pays one relaxed load per call; a test's plans are kept under
// the lock.
std::atomic<bool> anyPlanned{false};
std::mutex planLock;

// True when this call is one chosen to fail; errno then holds its error.
bool FailsNow(SystemCall call)
{
    // Relaxed order is enough because the flag publishes no data: the plans themselves are read
    // under the lock.
    if (!anyPlanned.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> hold(planLock);
    CallPlan& plan = plans[static_cast<int>(call)];
    if (plan.failures.empty())
        return false;
    ++plan.made;
    // A failure stays in the list after it is reached, so an onward one keeps matching: planned at
    // 5, it fails call 5 and then 6, 7 and so on. When two match the same call, the one planned
    // first gives the errno.
    for (const PlannedFailure& failure : plan.failures) {
        if (plan.made == failure.at || (failure.onward && plan.made > failure.at)) {
            errno = failure.error;
            return true;
        }
    }
    return false;
}

void Plan(SystemCall call, int nth, int error, bool onward)
{
    std::lock_guard<std::mutex> hold(planLock);
    CallPlan& plan = plans[static_cast<int>(call)];
    if (plan.failures.empty())
        plan.made = 0;
    // Turns a count from now into a fixed call number: with 3 calls made, nth 2 gives 5, which the
    // second call from here reaches.
    plan.failures.push_back({plan.made + nth, error, onward});
    anyPlanned = true;
}

}  // namespace

void FailSystemCall(SystemCall call, int nth, int error)
{
    Plan(call, nth, error, false);
}

void FailSystemCallFrom(SystemCall call, int nth, int error)
{
    Plan(call, nth, error, true);
}

void ClearSystemCallFailures()
{
    std::lock_guard<std::mutex> hold(planLock);
    // Emptying the plans also sets the counts back to 0, so a later nth starts from 1 again.
    for (CallPlan& plan : plans)
        plan = CallPlan{};
    anyPlanned = false;
}

bool SystemCallFailurePending(SystemCall call)
{
    std::lock_guard<std::mutex> hold(planLock);
    const CallPlan& plan = plans[static_cast<int>(call)];
    for (const PlannedFailure& failure : plan.failures) {
        // A failure planned at 5 is pending while 4 calls are made and no longer once the fifth
        // is. An onward failure stops being pending at its first hit, although it goes on failing
        // calls.
        if (plan.made < failure.at)
            return true;
    }
    return false;
}

namespace sys {

int fstatat(int dir, const char* path, struct stat* status, int flags)
{
    return FailsNow(SystemCall::Fstatat) ? -1 : ::fstatat(dir, path, status, flags);
}

int fstat(int fd, struct stat* status)
{
    return FailsNow(SystemCall::Fstat) ? -1 : ::fstat(fd, status);
}

int open(const char* path, int flags, mode_t mode)
{
    // Without the leading :: this would call the wrapper itself again. The mode is always handed
    // on; it matters only when the flags create a file.
    return FailsNow(SystemCall::Open) ? -1 : ::open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, mode_t mode)
{
    return FailsNow(SystemCall::Openat) ? -1 : ::openat(dir, path, flags, mode);
}

// A write planned to fail with error 0 writes nothing and reports so, as a
// full device may.
ssize_t write(int fd, const void* data, size_t size)
{
    if (FailsNow(SystemCall::Write))
        return errno == 0 ? 0 : -1;
    return ::write(fd, data, size);
}

int close(int fd)
{
    // The descriptor is really closed even when the failure is planned, so a test of this path
    // leaks none.
    if (FailsNow(SystemCall::Close)) {
        ::close(fd);
        return -1;
    }
    return ::close(fd);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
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

DIR* opendirat(int dir, const char* path)
{
    if (FailsNow(SystemCall::Opendir))
        return nullptr;
    // Goes straight to the real openat, so a listing counts as one Opendir and does not advance
    // the plan for Openat. Opening the folder anew also gives each listing its own read position.
    int fd = ::openat(dir, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* listing = ::fdopendir(fd);
    // The descriptor passes to the listing only when fdopendir succeeds. On failure it is still
    // ours to close, and the errno is kept aside because close may change it.
    if (listing == nullptr) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return listing;
}

dirent* readdir(DIR* listing)
{
    // A null result means both the end and a failure, and only errno tells them apart. It must be
    // cleared before FailsNow, or the planned error would be wiped out.
    errno = 0;
    return FailsNow(SystemCall::Readdir) ? nullptr : ::readdir(listing);
}

// As with close, a failed closedir has still released the listing.
int closedir(DIR* listing)
{
    if (FailsNow(SystemCall::Closedir)) {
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

namespace {

bool mountIdsHidden = false;

}  // namespace

void HideMountIds(bool hidden)
{
    mountIdsHidden = hidden;
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* status)
{
    if (FailsNow(SystemCall::Statx))
        return -1;
    int result = ::statx(dir, path, flags, mask, status);
    // Only the bits that declare the fields valid are cleared; the values stay in place, so a
    // caller sees the difference only by checking the masks.
    if (result == 0 && mountIdsHidden) {
        status->stx_mask &= ~static_cast<unsigned>(STATX_MNT_ID);
        status->stx_attributes_mask &= ~static_cast<uint64_t>(STATX_ATTR_MOUNT_ROOT);
    }
    return result;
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

ssize_t readlinkat(int dir, const char* path, char* buffer, size_t size)
{
    return FailsNow(SystemCall::Readlinkat) ? -1 : ::readlinkat(dir, path, buffer, size);
}

int fsync(int fd)
{
    return FailsNow(SystemCall::Fsync) ? -1 : ::fsync(fd);
}

int io_uring_queue_init(unsigned entries, struct io_uring* ring, unsigned flags)
{
    // liburing returns its error instead of setting errno, so the errno that FailsNow has just set
    // is negated into the result.
    return FailsNow(SystemCall::IoUringQueueInit) ? -errno : ::io_uring_queue_init(entries, ring, flags);
}

int io_uring_submit(struct io_uring* ring)
{
    return FailsNow(SystemCall::IoUringSubmit) ? -errno : ::io_uring_submit(ring);
}

int io_uring_wait_cqe(struct io_uring* ring, struct io_uring_cqe** completion)
{
    return FailsNow(SystemCall::IoUringWaitCqe) ? -errno : ::io_uring_wait_cqe(ring, completion);
}

}  // namespace sys
