#include "platform/linux/trash/PreparedInfo.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <optional>

#include "platform/linux/FullPath.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/UpcomingNames.h"
#include "platform/linux/Wildcard.h"
#include "platform/linux/trash/Barrier.h"
#include "platform/linux/trash/Identity.h"
#include "platform/linux/trash/InfoFile.h"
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

// One upcoming name and what was prepared for it.
struct Upcoming {
    std::string path;  // the full path its turn will have; empty when none is foreseen
    bool tried = false;  // prepared, or found not to be, once a trash was known
    int fd = -1;
    const TrashDirectory* trash = nullptr;
    FileIdentity info;  // the info/ it was made in
    BarrierKind kind = BarrierKind::Flush;
    uint64_t ticket = 0;
    bool settled = false;  // its barrier has been waited for
    std::string text;
    Clock::time_point preparedAt;
};

// The trash the last item went to, which the following items are expected
// to go to as well.
struct Target {
    const TrashDirectory* trash = nullptr;
    FileIdentity info;
    BarrierKind kind = BarrierKind::Flush;
    size_t window = 0;
};

std::deque<Upcoming> window;
std::optional<Upcoming> turn;
size_t nextName = 0;  // the argument the window goes on from
Target target;

// How many items ahead are prepared, from measurements of 10,000 items on
// fresh loop devices: waiting for the write-out on ext4, 1.3 to 1.8 s with
// none, 0.78 with 16, 0.77 with 32, 0.76 with 64; flushing on XFS, 12.4 s
// with none, 3.1 with 32, 1.2 with 128, 1.3 with 255. None where there is
// no barrier to overlap: on tmpfs 0.23 s with none, 0.27 with 32.
size_t WindowFor(BarrierKind kind)
{
    switch (kind) {
    case BarrierKind::None:
        return 0;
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
    if (upcoming->fd < 0)
        return;
    if (!upcoming->settled)
        FinishWriteOut(upcoming->fd, upcoming->kind, upcoming->ticket);
    sys::close(upcoming->fd);
    upcoming->fd = -1;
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
// went to, is prepared for, with the Path= text its turn would write.
bool Foresee(const std::string& path, std::string* text)
{
    MountIdentity mount;
    FileIdentity identity;
    const TrashDirectory& trash = *target.trash;
    if (MountAndIdentityOf(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &mount, &identity) != 0 ||
        !IsSameMount(mount, trash.mount))
        return false;
    if (path.compare(0, trash.topdir.size(), trash.topdir) != 0)
        return false;
    *text = TrashInfoText(InfoPathOf(trash, path), std::time(nullptr));
    return true;
}

void Prepare(Upcoming* upcoming)
{
    upcoming->tried = true;
    std::string text;
    if (upcoming->path.empty() || !Foresee(upcoming->path, &text))
        return;
    int fd = -1;
    if (WriteUnnamedInfo(*target.trash, text, &fd) != 0)
        return;
    uint64_t ticket = 0;
    BarrierKind kind = BarrierForSize(target.kind, text.size());
    if (StartWriteOut(fd, kind, &ticket) != 0) {
        sys::close(fd);
        return;
    }
    upcoming->fd = fd;
    upcoming->trash = target.trash;
    upcoming->info = target.info;
    upcoming->kind = kind;
    upcoming->ticket = ticket;
    upcoming->text = std::move(text);
    upcoming->preparedAt = Clock::now();
}

// Names already in the window are prepared for once a trash is known; then
// the window is filled up to its size whenever half of it has been used,
// so that the write-outs go to the kernel many at a time.
void Refill()
{
    size_t size = target.window;
    if (size == 0)
        return;
    for (Upcoming& upcoming : window)
        if (!upcoming.tried)
            Prepare(&upcoming);
    if (window.size() <= size / 2) {
        for (const char* name; window.size() < size && (name = NextUpcomingName(&nextName)) != nullptr;) {
            window.emplace_back();
            window.back().path = ForeseenPath(name);
            Prepare(&window.back());
        }
    }
    SubmitWriteOuts();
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
        Drop(&passed);
    window.clear();
}

// The texts agree but for the deletion date, which is the last line.
bool SamePath(const std::string& prepared, const std::string& text)
{
    static const std::string dateLine = "\nDeletionDate=";
    size_t date = prepared.rfind(dateLine);
    return date != std::string::npos && text.compare(0, date + dateLine.size(), prepared, 0, date + dateLine.size()) == 0;
}

}  // namespace

void BeginTurn(const std::string& path)
{
    DropPreparedInfo();
    auto found = std::find_if(window.begin(), window.end(), [&path](const Upcoming& u) { return u.path == path; });
    if (found == window.end()) {
        FollowUnforeseen(path);
    } else {
        for (auto passed = window.begin(); passed != found; ++passed)
            Drop(&*passed);
        turn = std::move(*found);
        window.erase(window.begin(), found + 1);
    }
    Refill();
}

void NoteTrashInUse(const TrashDirectory& trash)
{
    if (!trash.created.empty() || target.trash == &trash)
        return;
    BarrierKind kind = BarrierOf(trash.info, trash.infoIdentity.device);
    target = {&trash, trash.infoIdentity, kind, WindowSize(kind)};
}

int PreparedInfoFor(const TrashDirectory& trash, const std::string& text)
{
    if (!turn || turn->fd < 0)
        return -1;
    bool fits = turn->trash == &trash && turn->info == trash.infoIdentity && SamePath(turn->text, text) &&
                Clock::now() - turn->preparedAt <= LongestWait;
    if (fits && !turn->settled) {
        turn->settled = true;
        fits = FinishWriteOut(turn->fd, turn->kind, turn->ticket) == 0;
    }
    if (!fits) {
        DropPreparedInfo();
        return -1;
    }
    return turn->fd;
}

void HandOverPreparedInfo()
{
    turn.reset();
}

void DropPreparedInfo()
{
    if (turn)
        Drop(&*turn);
    turn.reset();
}

void ForgetPreparedInfo()
{
    DropPreparedInfo();
    for (Upcoming& upcoming : window)
        Drop(&upcoming);
    window.clear();
    nextName = 0;
    target = Target{};
    RecordUpcomingNames(0, nullptr);
    ForgetWriteOuts();
}
