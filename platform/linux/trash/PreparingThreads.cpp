#include "platform/linux/trash/PreparingThreads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Two, so that the preparing keeps ahead of the turns even where making a
// file costs as much as a move. 10,000 items, medians: on tmpfs 247 ms with
// one thread, 226 with two; on ext4 with its journal 703 and 632.
constexpr int Threads = 2;

struct Queue {
    std::mutex lock;
    std::condition_variable queued;  // the threads wait for work
    std::condition_variable done;    // a turn waits for its task
    std::deque<PreparingTask*> tasks;  // each lives until it is done
    int waiting = 0;  // threads waiting for work, which must be woken
    int busy = 0;     // threads doing a task
};

// The work is let go before the task counts as done, so that nothing it
// held is released by this thread after the turn took it over.
void Run(Queue* queue)
{
    std::unique_lock<std::mutex> held(queue->lock);
    for (;;) {
        ++queue->waiting;
        queue->queued.wait(held, [queue] { return !queue->tasks.empty(); });
        --queue->waiting;
        ++queue->busy;
        PreparingTask* task = queue->tasks.front();
        queue->tasks.pop_front();
        held.unlock();
        std::function<void()> work = std::move(task->work);
        work();
        work = nullptr;
        held.lock();
        --queue->busy;
        task->done = true;
        queue->done.notify_all();
    }
}

// Started on first use and never stopped: the threads wait on the queue
// until the process ends, and so do not keep it from ending. Where not even
// one can be started, the work is done by the caller.
Queue* Started()
{
    static Queue* queue = [] {
        auto* made = new Queue;
        int started = 0;
        for (; started < Threads; ++started) {
            try {
                std::thread(Run, made).detach();
            } catch (const std::system_error&) {
                break;
            }
        }
        if (started > 0)
            return made;
        delete made;
        return static_cast<Queue*>(nullptr);
    }();
    return queue;
}

bool onCallersThread = false;

}  // namespace

void QueuePreparing(PreparingTask* task, std::function<void()> work)
{
    task->done = false;
    Queue* queue = onCallersThread ? nullptr : Started();
    if (queue == nullptr) {
        work();
        task->done = true;
        return;
    }
    task->work = std::move(work);
    std::lock_guard<std::mutex> held(queue->lock);
    queue->tasks.push_back(task);
    // Only a waiting thread needs the wake-up, which costs a system call.
    if (queue->waiting > 0)
        queue->queued.notify_one();
}

void AwaitPreparing(PreparingTask& task)
{
    if (task.done.load(std::memory_order_acquire))
        return;
    Queue* queue = Started();
    std::unique_lock<std::mutex> held(queue->lock);
    queue->done.wait(held, [&task] { return task.done.load(); });
}

void AwaitAllPreparing()
{
    Queue* queue = Started();
    if (queue == nullptr)
        return;
    std::unique_lock<std::mutex> held(queue->lock);
    queue->done.wait(held, [queue] { return queue->tasks.empty() && queue->busy == 0; });
}

void PrepareOnCallersThread(bool here)
{
    onCallersThread = here;
}
