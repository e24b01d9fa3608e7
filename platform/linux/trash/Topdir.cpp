#include "platform/linux/trash/Topdir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/linux/FolderPath.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Item.h"
#include "platform/linux/trash/MountPoints.h"

namespace {

// The top folder found for the last item's mount, so that the items of one
// mount cost no look at the mount table each; and whether the table was
// read again in this run.
struct KnownTopdir {
    MountIdentity mount;
    Topdir topdir;

    KnownTopdir(const MountIdentity& itsMount, Topdir found) : mount(itsMount), topdir(std::move(found)) {}
    KnownTopdir(const KnownTopdir&) = delete;
    KnownTopdir& operator=(const KnownTopdir&) = delete;
    ~KnownTopdir()
    {
        if (topdir.fd >= 0)
            sys::close(topdir.fd);
    }
};
std::optional<KnownTopdir> lastTopdir;
bool mountTableReread = false;

// Far deeper than any real tree; a longer climb means the tree changes under us.
constexpr size_t DeepestClimb = 4096;
constexpr int TopFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The mount table is read once per run; a mount it does not list is newer
// than the table, which is then read again, once in a run.
int TopdirOfMount(uint64_t id, std::string* topdir)
{
    int error = MountPointOfMount(id, topdir);
    if (error == ENOENT && !mountTableReread) {
        mountTableReread = true;
        ForgetMountPoints();
        error = MountPointOfMount(id, topdir);
    }
    return error;
}

// The mount point the table gives, opened; it counts only when it reaches the
// folder's own mount, since a later mount may cover it.
int OpenTopdir(const std::string& path, const MountIdentity& mount, Topdir* topdir)
{
    int fd = sys::open(path.c_str(), TopFlags);
    if (fd < 0)
        return errno;
    MountIdentity reached;
    int error = MountAndIdentityOf(fd, "", AT_EMPTY_PATH, &reached, &topdir->identity);
    if (error == 0 && !IsSameMount(reached, mount))
        error = ESTALE;
    if (error != 0) {
        sys::close(fd);
        return error;
    }
    topdir->path = path;
    topdir->fd = fd;
    return 0;
}

// By the mount's id where the kernel gives one, since a mount point hidden
// under a later mount still has its path in the table. Without ids, the
// longest mount point above the folder; one that is not the folder's mount
// means the table is older than that mount, and it is read again.
int TopdirFromTable(const Item& item, Topdir* topdir)
{
    std::string path;
    if (item.parentMount.hasId) {
        int error = TopdirOfMount(item.parentMount.id, &path);
        return error == 0 ? OpenTopdir(path, item.parentMount, topdir) : error;
    }
    for (;;) {
        if (int error = MountPointOf(item.parentPath, &path))
            return error;
        int error = OpenTopdir(path, item.parentMount, topdir);
        if (error != ESTALE || mountTableReread)
            return error;
        mountTableReread = true;
        ForgetMountPoints();
    }
}

// Where the table cannot be read (no /proc) or names a covered mount point,
// the top folder is found from the item's folder itself: ".." leads up
// through the mount until it leaves it, or stands still at the root. A
// mount's top that a later mount covers cannot be reached, since ".." into
// it goes on into the mount on top; its items have no trash we could reach
// and stay where they are.
int ClimbToTopdir(const Item& item, Topdir* topdir)
{
    int here = sys::openat(item.parentFd, ".", TopFlags);
    if (here < 0)
        return errno;
    FileIdentity hereIdentity = item.parent;
    int error = ELOOP;
    for (size_t step = 0; step < DeepestClimb; ++step) {
        int up = sys::openat(here, "..", TopFlags);
        if (up < 0) {
            error = errno;
            break;
        }
        MountIdentity upMount;
        FileIdentity upIdentity;
        error = MountAndIdentityOf(up, "", AT_EMPTY_PATH, &upMount, &upIdentity);
        bool left = error == 0 && (!IsSameMount(upMount, item.parentMount) || upIdentity == hereIdentity);
        if (error != 0 || left) {
            sys::close(up);
            break;
        }
        sys::close(here);
        here = up;
        hereIdentity = upIdentity;
        error = ELOOP;
    }
    bool top = false;
    if (error == 0)
        error = IsTopOfItsMount(here, &top);
    if (error == 0 && !top)
        error = EXDEV;
    if (error == 0)
        error = FolderPathOf(here, &topdir->path);
    if (error != 0) {
        sys::close(here);
        return error;
    }
    topdir->fd = here;
    topdir->identity = hereIdentity;
    return 0;
}

}  // namespace

int TopdirOf(Item* item)
{
    if (lastTopdir && item->parentMount.hasId && IsSameMount(lastTopdir->mount, item->parentMount)) {
        item->topdir = &lastTopdir->topdir;
        return 0;
    }
    Topdir found;
    if (TopdirFromTable(*item, &found) != 0) {
        if (int error = ClimbToTopdir(*item, &found))
            return error;
    }
    lastTopdir.emplace(item->parentMount, std::move(found));
    item->topdir = &lastTopdir->topdir;
    return 0;
}

void ForgetLastTopdir()
{
    lastTopdir.reset();
    mountTableReread = false;
}
