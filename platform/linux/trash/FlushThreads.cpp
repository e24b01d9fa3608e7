#include "platform/linux/trash/FlushThreads.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/SystemCalls.h"

namespace {

// Each waits in its own flush. Measured on XFS, 10,000 items: with 4 the
// flushes hardly overlap (7 s), with 32 as well as through io_uring (1.2 s).
constexpr int Threads = 32;

struct Flushes {
    std::mutex lock;
    std::condition_variable queued;
    std::condition_variable finished;
    std::deque<std::pair<uint64_t, int>> waiting;  // ticket, descriptor
    std::vector<std::pair<uint64_t, int>> done;    // ticket, errno
};

void Flush(Flushes* flushes)
{
    std::unique_lock<std::mutex> held(flushes->lock);
    for (;;) {
        flushes->queued.wait(held, [flushes] { return !flushes->waiting.empty(); });
        auto [ticket, fd] = flushes->waiting.front();
        flushes->waiting.pop_front();
        held.unlock();
        int error = sys::fdatasync(fd) == 0 ? 0 : errno;
        held.lock();
        flushes->done.emplace_back(ticket, error);
        flushes->finished.notify_all();
    }
}

// Started on first use and never stopped: the threads wait on the queue
// until the process ends, and so do not keep it from ending.
Flushes& Started()
{
    static Flushes* flushes = [] {
        auto* made = new Flushes;
        for (int thread = 0; thread < Threads; ++thread)
            std::thread(Flush, made).detach();
        return made;
    }();
    return *flushes;
}

}  // namespace

void QueueThreadFlush(int fd, uint64_t ticket)
{
    Flushes& flushes = Started();
    std::lock_guard<std::mutex> held(flushes.lock);
    flushes.waiting.emplace_back(ticket, fd);
    flushes.queued.notify_one();
}

int AwaitThreadFlush(uint64_t ticket)
{
    Flushes& flushes = Started();
    std::unique_lock<std::mutex> held(flushes.lock);
    for (;;) {
        for (auto entry = flushes.done.begin(); entry != flushes.done.end(); ++entry) {
            if (entry->first == ticket) {
                int error = entry->second;
                flushes.done.erase(entry);
                return error;
            }
        }
        flushes.finished.wait(held);
    }
}
