#include "platform/linux/trash/WriteOut.h"

#include <fcntl.h>
#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/FlushThreads.h"

namespace {

// As many flushes as the window of prepared info files can hold at once;
// the completion queue is twice as large.
constexpr unsigned RingEntries = 128;

enum class Flusher { Undecided, Ring, Threads };

Flusher flusher = Flusher::Undecided;
io_uring ring;
uint64_t lastTicket = 0;
// Flushes submitted and not yet awaited, and the results that arrived for
// them while another was awaited.
std::vector<uint64_t> inFlight;
std::vector<std::pair<uint64_t, int>> arrived;

// io_uring may be refused by the kernel or a seccomp filter; the threads
// then do the same.
Flusher ChosenFlusher()
{
    if (flusher == Flusher::Undecided)
        flusher = sys::io_uring_queue_init(RingEntries, &ring, 0) == 0 ? Flusher::Ring : Flusher::Threads;
    return flusher;
}

// Queued and not yet handed to the kernel, which takes them in one call.
std::vector<uint64_t> queued;

int SubmitQueued()
{
    if (queued.empty())
        return 0;
    int submitted = sys::io_uring_submit(&ring);
    if (submitted < 0) {
        for (uint64_t ticket : queued)
            arrived.emplace_back(ticket, -submitted);
    } else {
        inFlight.insert(inFlight.end(), queued.begin(), queued.end());
    }
    queued.clear();
    return submitted < 0 ? -submitted : 0;
}

// The ring's workers run the write-outs and flushes beside the items'
// turns, on other processors. A write-out waits there for itself too, so
// that its completion is the barrier.
int Submit(int fd, BarrierKind kind, uint64_t ticket)
{
    io_uring_sqe* entry = io_uring_get_sqe(&ring);
    if (entry == nullptr) {
        SubmitQueued();
        entry = io_uring_get_sqe(&ring);
    }
    if (entry == nullptr)
        return EBUSY;
    if (kind == BarrierKind::WriteOut)
        io_uring_prep_sync_file_range(entry, fd, 0, 0,
                                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                          SYNC_FILE_RANGE_WAIT_AFTER);
    else
        io_uring_prep_fsync(entry, fd, IORING_FSYNC_DATASYNC);
    io_uring_sqe_set_data64(entry, ticket);
    queued.push_back(ticket);
    return 0;
}

bool Forget(std::vector<uint64_t>* tickets, uint64_t ticket)
{
    auto found = std::find(tickets->begin(), tickets->end(), ticket);
    if (found == tickets->end())
        return false;
    tickets->erase(found);
    return true;
}

// Results of flushes given up after a failed wait are not kept.
int AwaitRingFlush(uint64_t ticket)
{
    if (std::find(queued.begin(), queued.end(), ticket) != queued.end())
        SubmitQueued();
    for (;;) {
        for (auto result = arrived.begin(); result != arrived.end(); ++result) {
            if (result->first == ticket) {
                int error = result->second;
                arrived.erase(result);
                return error;
            }
        }
        if (std::find(inFlight.begin(), inFlight.end(), ticket) == inFlight.end())
            return EIO;
        io_uring_cqe* completion = nullptr;
        int waited = sys::io_uring_wait_cqe(&ring, &completion);
        if (waited == -EINTR)
            continue;
        if (waited < 0) {
            Forget(&inFlight, ticket);
            return -waited;
        }
        uint64_t done = io_uring_cqe_get_data64(completion);
        int error = completion->res < 0 ? -completion->res : 0;
        io_uring_cqe_seen(&ring, completion);
        if (Forget(&inFlight, done))
            arrived.emplace_back(done, error);
    }
}

}  // namespace

// Where the journal orders the write-out, starting it is all that can be
// started; elsewhere the flush itself is queued. Without the ring the
// write-out is started here, and the flush by a thread.
int StartWriteOut(int fd, BarrierKind kind, uint64_t* ticket)
{
    *ticket = ++lastTicket;
    if (kind == BarrierKind::None)
        return 0;
    if (ChosenFlusher() == Flusher::Ring)
        return Submit(fd, kind, *ticket);
    if (kind == BarrierKind::WriteOut)
        return sys::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
    QueueThreadFlush(fd, *ticket);
    return 0;
}

// A write-out started here is then waited for as the barrier itself waits.
int FinishWriteOut(int fd, BarrierKind kind, uint64_t ticket)
{
    if (kind == BarrierKind::None)
        return 0;
    if (flusher == Flusher::Ring)
        return AwaitRingFlush(ticket);
    return kind == BarrierKind::WriteOut ? Barrier(fd, kind) : AwaitThreadFlush(ticket);
}

int SubmitWriteOuts()
{
    return flusher == Flusher::Ring ? SubmitQueued() : 0;
}

void ForgetWriteOuts()
{
    if (flusher == Flusher::Ring)
        io_uring_queue_exit(&ring);
    flusher = Flusher::Undecided;
    inFlight.clear();
    arrived.clear();
    queued.clear();
}
