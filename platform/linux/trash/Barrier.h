// The barrier between writing an info file and moving its item: after it,
// the file's contents reach stable storage no later than anything the
// process issues next, so a power cut can never leave a moved item whose
// info file reads as zeros, or has none.
#pragma once

#include <sys/types.h>

#include <cstddef>

// What a filesystem needs before an info file's item may be moved.
enum class BarrierKind {
    // Nothing: tmpfs and ramfs keep nothing through a power cut.
    None,
    // Waiting for the write-out of the file's data: ext4 whose journal
    // orders it, and XFS.
    WriteOut,
    // The data flushed to stable storage (fdatasync).
    Flush,
    // The flush, and once the file is named the inode and info/ flushed
    // again: ext4 without a journal (or not shown to have one).
    FlushAndLink,
    // Waiting for the write-out for a file small enough to be stored in the
    // metadata, the flush for a larger one: btrfs.
    InlineWriteOut,
};

// Decided afresh for the filesystem that holds `directory` (a descriptor of
// a folder on device `device`).
BarrierKind DecideBarrier(int directory, dev_t device);

// The same, decided once per device for the rest of the run.
BarrierKind BarrierOf(int directory, dev_t device);

// The barrier for a file of `size` bytes where the device needs `kind`.
BarrierKind BarrierForSize(BarrierKind kind, size_t size);

// Forgets what was decided, so the next use decides afresh.
void ForgetBarrierKinds();

// 0 once the data written to `fd` is ordered before what follows; else the errno.
int Barrier(int fd, BarrierKind kind);

// After the file `fd` was linked into `directory`: 0 once its name is as
// durable as its contents; else the errno.
int SettleLink(int fd, int directory, BarrierKind kind);

// The two-way decision some callers still use: true where waiting for the
// write-out is barrier enough, and Barrier(fd, true) waits for it, while
// Barrier(fd, false) flushes.
bool WriteOutIsDurable(int directory, dev_t device);
int Barrier(int fd, bool writeOutIsDurable);
