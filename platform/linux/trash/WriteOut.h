// The write-out of an info file prepared ahead, started without waiting and
// waited for at its item's turn, so that the round trips to the device of
// several items overlap while each item's barrier still comes before its
// own move.
#pragma once

#include <cstdint>

#include "platform/linux/trash/Barrier.h"

// Starts what the barrier of `kind` needs for `fd`; `*ticket` is what to
// wait for. 0 or the errno of a start that failed, after which there is
// nothing to wait for.
int StartWriteOut(int fd, BarrierKind kind, uint64_t* ticket);

// Waits until the barrier started under `ticket` holds: 0, or the errno of
// a write-out that failed or could not be waited for. `fd` must stay open
// until then.
int FinishWriteOut(int fd, BarrierKind kind, uint64_t ticket);

// Hands the write-outs started since the last call to the kernel at once:
// 0, or the errno with which each of them then finishes.
int SubmitWriteOuts();

// Lets go of the io_uring instance, so that the next start looks afresh
// whether io_uring may be used. Every started write-out must have been
// finished.
void ForgetWriteOuts();
