// Threads beside the items' turns do the preparing of the following items'
// info files, taken in the order it was asked for, so that opening and
// writing them costs the turns nothing.
#pragma once

#include <atomic>
#include <functional>

struct PreparingTask {
    std::function<void()> work;
    std::atomic<bool> done{false};
};

// Hands `work` to the preparing threads as `task`, which must live until
// it is done and may then be handed over again. Where no thread can be
// started, the work is done at once, here.
void QueuePreparing(PreparingTask* task, std::function<void()> work);

// Waits until `task` has been done; what it wrote is the caller's then.
void AwaitPreparing(PreparingTask& task);

// Waits until the threads have done all they were handed, so that a test
// sees what was prepared.
void AwaitAllPreparing();

// With `here`, the work is done at once by the caller's thread, so that a
// failure a test plans meets the call it was planned for.
void PrepareOnCallersThread(bool here);
