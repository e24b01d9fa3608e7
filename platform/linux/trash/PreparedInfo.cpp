#include "platform/linux/trash/PreparedInfo.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/FullPath.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/UpcomingNames.h"
#include "platform/linux/Wildcard.h"
#include "platform/linux/trash/Barrier.h"
#include "platform/linux/trash/Identity.h"
#include "platform/linux/trash/InfoFile.h"
#include "platform/linux/trash/PreparingThreads.h"
#include "platform/linux/trash/Trash.h"
#include "platform/linux/trash/TrashDirectory.h"
#include "platform/linux/trash/TrashInfo.h"
#include "platform/linux/trash/WriteOut.h"

namespace {

using Clock = std::chrono::steady_clock;

// A prepared file older than this no longer tells its item's deletion date.
constexpr auto LongestWait = std::chrono::seconds(1);

// Descriptors kept free for the rest of the run: the trashes, the folders
// held open, the listings of wildcards, the standard streams.
constexpr rlim_t ReservedDescriptors = 64;

// The trash the last item went to, which the following items are expected
// to go to as well. The preparing threads read only what is copied here,
// and its own duplicate of info/, so that nothing a turn changes or closes
// is in its hands.
struct Target {
    const TrashDirectory* trash = nullptr;  // compared at the turns, never read by the threads
    FileIdentity info;
    MountIdentity mount;
    std::string topdir;
    BarrierKind kind = BarrierKind::Flush;
    int infoFolder = -1;
    size_t window = 0;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    // Outside the call table, as a look's folder is: a failure planned for
    // a request is meant for the request's own calls.
    ~Target()
    {
        if (infoFolder >= 0)
            ::close(infoFolder);
    }
};

// What a preparing thread made for one upcoming name. The thread writes
// it until its task is done; the turns read it only after. Each is used
// again for a later name, so that its text keeps the room it has and no
// turn frees what a thread allocated.
struct Preparation {
    PreparingTask task;
    const char* name = nullptr;
    std::shared_ptr<const Target> target;
    std::string path;      // the full path its turn will have; empty when none is foreseen
    std::string infoPath;  // what its Path= line gives, before encoding
    int fd = -1;
    BarrierKind kind = BarrierKind::Flush;
    Clock::time_point preparedAt;
};

// One upcoming name, what is being made for it, and its write-out, which
// the turns start and wait for.
struct Upcoming {
    std::unique_ptr<Preparation> made;
    bool started = false;
    uint64_t ticket = 0;
    bool settled = false;  // its barrier has been waited for
};

std::deque<Upcoming> window;
std::optional<Upcoming> turn;
std::vector<std::unique_ptr<Preparation>> spare;  // done with, to be used again
size_t nextName = 0;  // the argument the window goes on from
std::shared_ptr<const Target> target;

// How many items ahead are prepared, from measurements of 10,000 items on
// fresh loop devices: waiting for the write-out on ext4, 1.3 to 1.8 s with
// none, 0.78 with 16, 0.77 with 32, 0.76 with 64; flushing on XFS, 12.4 s
// with none, 3.1 with 32, 1.2 with 128, 1.3 with 255. Where there is no
// barrier, the preparing threads still take the opening and writing off
// the turns: on tmpfs 0.23 to 0.29 s with none, 0.19 to 0.26 with 32.
size_t WindowFor(BarrierKind kind)
{
    switch (kind) {
    case BarrierKind::None:
    case BarrierKind::WriteOut:
    case BarrierKind::InlineWriteOut:
        return 32;
    case BarrierKind::Flush:
        return 128;
    case BarrierKind::FlushAndLink:
        return 16;
    }
    return 0;
}

// Each prepared file holds a descriptor, and what the descriptor limit
// leaves is shared with the rest of the run.
size_t WindowSize(BarrierKind kind)
{
    struct rlimit limit;
    size_t size = WindowFor(kind);
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        size = std::min<size_t>(size, limit.rlim_cur > ReservedDescriptors ? (limit.rlim_cur - ReservedDescriptors) / 2
                                                                           : 0);
    return size;
}

// The write-out must have finished before the descriptor goes: a flush
// must never meet a descriptor that another file has since taken.
void Drop(Upcoming* upcoming)
{
    AwaitPreparing(upcoming->made->task);
    Preparation& made = *upcoming->made;
    if (made.fd < 0)
        return;
    if (upcoming->started && !upcoming->settled)
        FinishWriteOut(made.fd, made.kind, upcoming->ticket);
    sys::close(made.fd);
    made.fd = -1;
}

// A preparation whose task is done, and whose descriptor is closed or
// handed over, is kept for a later name; as many as a window holds are
// enough. Its trash is let go, so that no duplicate stays open for it.
void Recycle(Upcoming* upcoming)
{
    upcoming->made->target = nullptr;
    if (spare.size() < WindowFor(BarrierKind::Flush))
        spare.push_back(std::move(upcoming->made));
}

void Retire(Upcoming* upcoming)
{
    Drop(upcoming);
    Recycle(upcoming);
}

// The full path the turn will have, by the same resolution; none for a
// wildcard, whose matches are items of their own.
std::string ForeseenPath(const char* name)
{
    std::string full;
    if (name[0] == '\0' || HasWildcard(name) || AbsolutePathOf(name, &full) != 0)
        return "";
    return full;
}

// Only an item that exists now, on the mount of the trash the last item
// went to, is prepared for, with the Path= line its turn would write.
bool Foresee(const Target& trash, const std::string& path, std::string* infoPath)
{
    MountIdentity mount;
    FileIdentity identity;
    if (MountAndIdentityOf(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &mount, &identity) != 0 ||
        !IsSameMount(mount, trash.mount))
        return false;
    if (path.compare(0, trash.topdir.size(), trash.topdir) != 0)
        return false;
    infoPath->assign(InfoPathOf(trash.topdir, path));
    return true;
}

// On a preparing thread. The descriptor is handed over last, so that
// running out of memory on the way leaves nothing open.
void Prepare(Preparation* made)
{
    try {
        made->path.assign(ForeseenPath(made->name));
        if (made->path.empty() || !Foresee(*made->target, made->path, &made->infoPath))
            return;
        std::string text = TrashInfoText(made->infoPath, std::time(nullptr));
        int fd = -1;
        if (WriteUnnamedInfo(made->target->infoFolder, text, &fd) != 0)
            return;
        made->kind = BarrierForSize(made->target->kind, text.size());
        made->preparedAt = Clock::now();
        made->fd = fd;
    } catch (const std::exception&) {
        made->path.clear();
    }
}

std::unique_ptr<Preparation> FreshPreparation()
{
    if (spare.empty())
        return std::make_unique<Preparation>();
    std::unique_ptr<Preparation> made = std::move(spare.back());
    spare.pop_back();
    made->path.clear();
    made->infoPath.clear();
    made->fd = -1;
    return made;
}

void Queue(const char* name)
{
    Upcoming upcoming;
    upcoming.made = FreshPreparation();
    Preparation* made = upcoming.made.get();
    made->name = name;
    made->target = target;
    QueuePreparing(&made->task, [made] { Prepare(made); });
    window.push_back(std::move(upcoming));
}

void StartWriteOutOf(Upcoming* upcoming)
{
    upcoming->started = true;
    Preparation& made = *upcoming->made;
    if (made.fd >= 0 && StartWriteOut(made.fd, made.kind, &upcoming->ticket) != 0) {
        sys::close(made.fd);
        made.fd = -1;
    }
}

bool Finished(const Upcoming& upcoming)
{
    return upcoming.made->task.done.load(std::memory_order_acquire);
}

// The write-outs of the files the threads have finished are started and
// handed to the kernel together, one call for several of them: once there
// are `batch` of them, or sooner when one is within `batch` turns of its
// own, so that none meets its turn unstarted. The files are finished about
// in order, and the look stops at the first that is not: what the threads
// write is read as little as can be.
void StartFinishedWriteOuts(size_t batch)
{
    size_t first = 0;
    while (first < window.size() && window[first].started)
        ++first;
    size_t end = first;
    while (end < window.size() && Finished(window[end]))
        ++end;
    if (end == first || (end - first < batch && first >= batch))
        return;
    for (size_t position = first; position < end; ++position)
        StartWriteOutOf(&window[position]);
    SubmitWriteOuts();
}

// The window is filled up to its size whenever half of it has been used,
// so that the threads are woken seldom.
void Refill()
{
    if (target == nullptr)
        return;
    size_t size = target->window;
    if (window.size() <= size / 2) {
        for (const char* name; window.size() < size && (name = NextUpcomingName(&nextName)) != nullptr;)
            Queue(name);
    }
    // Where there is no barrier, there is nothing to start.
    if (target->kind != BarrierKind::None)
        StartFinishedWriteOuts(std::max<size_t>(1, size / 8));
}

// A turn for which nothing was foreseen may be the turn of the next name
// not yet in the window, as at the first items: the window then starts
// behind it, and what it held was passed over.
void FollowUnforeseen(const std::string& path)
{
    size_t position = nextName;
    const char* name = NextUpcomingName(&position);
    if (name == nullptr || ForeseenPath(name) != path)
        return;
    nextName = position;
    for (Upcoming& passed : window)
        Retire(&passed);
    window.clear();
}

// The first upcoming name foreseen as `path`; each is waited for in turn,
// and the turn is most often the first.
std::deque<Upcoming>::iterator Foreseen(const std::string& path)
{
    for (auto upcoming = window.begin(); upcoming != window.end(); ++upcoming) {
        AwaitPreparing(upcoming->made->task);
        if (upcoming->made->path == path)
            return upcoming;
    }
    return window.end();
}

// A file prepared for this turn's item, in the trash it now goes to, and
// not too long ago.
const Preparation* PreparedFor(const TrashDirectory& trash)
{
    if (!turn || turn->made->fd < 0)
        return nullptr;
    const Preparation& made = *turn->made;
    bool fits = made.target->trash == &trash && made.target->info == trash.infoIdentity &&
                Clock::now() - made.preparedAt <= LongestWait;
    return fits ? &made : nullptr;
}

}  // namespace

void BeginTurn(const std::string& path)
{
    DropPreparedInfo();
    auto found = Foreseen(path);
    if (found == window.end()) {
        FollowUnforeseen(path);
    } else {
        for (auto passed = window.begin(); passed != found; ++passed)
            Retire(&*passed);
        turn = std::move(*found);
        window.erase(window.begin(), found + 1);
    }
    Refill();
}

void NoteTrashInUse(const TrashDirectory& trash)
{
    if (!trash.created.empty() || (target != nullptr && target->trash == &trash && target->info == trash.infoIdentity))
        return;
    auto chosen = std::make_shared<Target>();
    chosen->infoFolder = fcntl(trash.info, F_DUPFD_CLOEXEC, 0);
    if (chosen->infoFolder < 0) {
        target = nullptr;
        return;
    }
    chosen->trash = &trash;
    chosen->info = trash.infoIdentity;
    chosen->mount = trash.mount;
    chosen->topdir = trash.topdir;
    chosen->kind = BarrierOf(trash.info, trash.infoIdentity.device);
    chosen->window = WindowSize(chosen->kind);
    target = std::move(chosen);
}

int PreparedInfoFor(const TrashDirectory& trash, const std::string& infoPath)
{
    const Preparation* prepared = PreparedFor(trash);
    if (prepared == nullptr) {
        DropPreparedInfo();
        return -1;
    }
    const Preparation& made = *prepared;
    bool fits = made.infoPath == infoPath;
    if (fits && !turn->settled) {
        if (!turn->started)
            StartWriteOutOf(&*turn);
        turn->settled = true;
        fits = made.fd >= 0 && FinishWriteOut(made.fd, made.kind, turn->ticket) == 0;
    }
    if (!fits) {
        DropPreparedInfo();
        return -1;
    }
    return made.fd;
}

void HandOverPreparedInfo()
{
    if (turn)
        Recycle(&*turn);
    turn.reset();
}

void DropPreparedInfo()
{
    if (turn)
        Retire(&*turn);
    turn.reset();
}

void ForgetPreparedInfo()
{
    DropPreparedInfo();
    for (Upcoming& upcoming : window)
        Retire(&upcoming);
    window.clear();
    spare.clear();
    nextName = 0;
    target = nullptr;
    RecordUpcomingNames(0, nullptr);
    ForgetWriteOuts();
}
