#include "platform/linux/trash/PreparingThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable queued;  // the thread waits for work
    std::condition_variable done;    // a turn waits for its task
    std::deque<std::shared_ptr<PreparingTask>> tasks;
    bool idle = false;  // the thread waits, and must be woken
};

// The work is let go before the task counts as done, so that nothing it
// held is released by this thread after the turn took it over.
void Run(Queue* queue)
{
    std::unique_lock<std::mutex> held(queue->lock);
    for (;;) {
        queue->idle = true;
        queue->done.notify_all();
        queue->queued.wait(held, [queue] { return !queue->tasks.empty(); });
        queue->idle = false;
        std::shared_ptr<PreparingTask> task = std::move(queue->tasks.front());
        queue->tasks.pop_front();
        held.unlock();
        std::function<void()> work = std::move(task->work);
        work();
        work = nullptr;
        held.lock();
        task->done = true;
        queue->done.notify_all();
    }
}

// Started on first use and never stopped: the thread waits on the queue
// until the process ends, and so does not keep it from ending.
Queue* Started()
{
    static Queue* queue = [] {
        auto* made = new Queue;
        try {
            std::thread(Run, made).detach();
        } catch (const std::system_error&) {
            delete made;
            return static_cast<Queue*>(nullptr);
        }
        return made;
    }();
    return queue;
}

bool onCallersThread = false;

}  // namespace

std::shared_ptr<PreparingTask> QueuePreparing(std::function<void()> work)
{
    auto task = std::make_shared<PreparingTask>();
    Queue* queue = onCallersThread ? nullptr : Started();
    if (queue == nullptr) {
        work();
        task->done = true;
        return task;
    }
    task->work = std::move(work);
    std::lock_guard<std::mutex> held(queue->lock);
    queue->tasks.push_back(task);
    // Only a waiting thread needs the wake-up, which costs a system call.
    if (queue->idle) {
        queue->idle = false;
        queue->queued.notify_one();
    }
    return task;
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
    queue->done.wait(held, [queue] { return queue->tasks.empty() && queue->idle; });
}

void PrepareOnCallersThread(bool here)
{
    onCallersThread = here;
}
