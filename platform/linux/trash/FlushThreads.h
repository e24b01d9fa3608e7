// Where io_uring is refused (kernel.io_uring_disabled, a container's
// seccomp filter), a few threads calling fdatasync start the flushes of
// prepared info files instead, so that their round trips still overlap.
#pragma once

#include <cstdint>

// Hands `fd` to a flushing thread under `ticket`; `fd` stays open until
// the flush is awaited.
void QueueThreadFlush(int fd, uint64_t ticket);

// Waits for the flush queued under `ticket`: 0 or its errno.
int AwaitThreadFlush(uint64_t ticket);
