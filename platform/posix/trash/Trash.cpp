#include "platform/posix/trash/Trash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/posix/Paths.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/trash/Ancestry.h"
#include "platform/posix/trash/Barrier.h"
#include "platform/posix/trash/BusyDirectories.h"
#include "platform/posix/trash/Identity.h"
#include "platform/posix/trash/InfoFile.h"
#include "platform/posix/trash/MountPoints.h"
#include "platform/posix/trash/PreparedInfo.h"
#include "platform/posix/trash/TrashDirectory.h"
#include "platform/posix/trash/TrashInfo.h"
#include "platform/posix/trash/TrashName.h"

namespace {

// Each clash draws a new random tag, so this many in a row means something
// other than chance is at work.
constexpr int MostNameAttempts = 64;

uint64_t NextRandom()
{
    static uint64_t state = [] {
        uint64_t seed = 0;
        if (getrandom(&seed, sizeof seed, 0) != sizeof seed)
            seed = static_cast<uint64_t>(std::time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 32);
        return seed;
    }();
    // splitmix64: consecutive states give well-mixed outputs.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An item as looked at, its folder held open: the move is made relative to
// that folder, so that a folder swapped for a link after the look cannot
// send the move anywhere else.
struct Item {
    std::string path;
    std::string name;
    int parentFd = -1;
    FileIdentity identity;
    bool isDirectory = false;
    std::string parentPath;
    FileIdentity parent;
    MountIdentity parentMount;
    std::string topdir;  // the mount point of its folder

    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    ~Item()
    {
        if (parentFd >= 0)
            sys::close(parentFd);
    }
};

// RENAME_NOREPLACE, because a plain rename would silently replace a stray
// entry of that name in files/. A name seen taken there is given up before
// any info file names it, so that no kill in between can leave a stray with
// our item's history; the rename alone decides for one taken after this look.
int MoveUnderName(const TrashDirectory& trash, const Item& item, const std::string& name, const std::string& text)
{
    struct stat taken;
    if (sys::fstatat(trash.files, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    std::string infoName = name + ".trashinfo";
    if (int error = WriteInfoFile(trash, infoName, text))
        return error;
    if (sys::renameat2(item.parentFd, item.name.c_str(), trash.files, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    sys::unlinkat(trash.info, infoName.c_str(), 0);
    return error;
}

// A taken name, in files/ or in info/, only sends us to another name.
int MoveInto(const TrashDirectory& trash, const Item& item)
{
    const std::string& path = item.path;
    std::string_view original = item.name;
    if (original.empty())
        return EINVAL;
    std::string text = TrashInfoText(InfoPathOf(trash, path), std::time(nullptr));
    std::string name = FirstTrashName(original);
    for (int attempt = 0; attempt < MostNameAttempts; ++attempt) {
        int error = MoveUnderName(trash, item, name, text);
        if (error != EEXIST)
            return error;
        name = TaggedTrashName(original, NextRandom());
    }
    return EEXIST;
}


// The mount point found for the last item's mount, so that the items of one
// mount cost no look at the mount table each; and whether the table was
// read again in this run.
struct KnownTopdir {
    MountIdentity mount;
    std::string topdir;
};
std::unique_ptr<KnownTopdir> lastTopdir;
bool mountTableReread = false;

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

// By the mount's id where the kernel gives one, since a mount point hidden
// under a later mount still has its path in the table. Without ids, the
// longest mount point above the folder; one that is not the folder's mount
// means the table is older than that mount, and it is read again.
int TopdirOf(const std::string& parentPath, const MountIdentity& parentMount, std::string* topdir)
{
    if (lastTopdir && parentMount.hasId && IsSameMount(lastTopdir->mount, parentMount)) {
        *topdir = lastTopdir->topdir;
        return 0;
    }
    if (parentMount.hasId) {
        int error = TopdirOfMount(parentMount.id, topdir);
        if (error == 0)
            lastTopdir = std::make_unique<KnownTopdir>(KnownTopdir{parentMount, *topdir});
        if (error != ENOENT)
            return error;
    }
    for (;;) {
        if (int error = MountPointOf(parentPath, topdir))
            return error;
        MountIdentity mount;
        FileIdentity ignored;
        bool matches = MountAndIdentityOf(AT_FDCWD, topdir->c_str(), 0, &mount, &ignored) == 0 &&
                       IsSameMount(mount, parentMount);
        if (matches || mountTableReread)
            return 0;
        mountTableReread = true;
        ForgetMountPoints();
    }
}

int DescribeItem(const std::string& path, Item* item)
{
    item->path = path;
    item->name = LastComponent(path);
    item->parentPath = DirectoryPart(path);
    item->parentFd = sys::open(item->parentPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (item->parentFd < 0)
        return errno;
    struct stat status;
    if (sys::fstatat(item->parentFd, item->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    item->identity = IdentityOf(status);
    item->isDirectory = S_ISDIR(status.st_mode);
    FileIdentity parent;
    if (int error = MountAndIdentityOf(item->parentFd, "", AT_EMPTY_PATH, &item->parentMount, &parent))
        return error;
    if (int error = LoadAncestry(item->parentFd, parent, &item->parent))
        return error;
    // Every trash of ours on the item's filesystem is guarded, not only the
    // one it would go to; without a mount table they cannot be found, and
    // the item is refused rather than risk moving one.
    if (int error = TopdirOf(item->parentPath, item->parentMount, &item->topdir))
        return error;
    return SurveyTrashesOn(item->topdir);
}

// A trash, anything in one and any folder above one stays out of every
// trash. This is decided by identity, so that no alias, bind mount or link
// on the way makes a trash look like an ordinary folder.
int RefuseTrashOrAround(const Item& item)
{
    bool around = false;
    if (int error = IsTrashOrAround(item.identity, item.parent, &around))
        return error;
    return around ? EINVAL : 0;
}

// A trash made for an item that then stays where it was is taken away again.
int MoveIntoChecked(TrashDirectory* trash, const Item& item)
{
    int error = RefuseTrashOrAround(item);
    if (error == 0)
        error = MoveInto(*trash, item);
    if (error != 0) {
        DropUnusedTrash(trash);
        return error;
    }
    KeepTrash(trash);
    if (item.isDirectory)
        ForgetParentOf(item.identity);
    return 0;
}

// An item on another filesystem goes to that filesystem's own trash, found
// from the mount point of its real parent directory. So does one whose
// rename crosses mounts although the devices agree, as with a bind mount.
int MoveToTopdirTrash(const Item& item)
{
    int error = 0;
    TrashDirectory* trash = TopdirTrash(item.topdir, &error);
    if (trash == nullptr)
        return error;
    return MoveIntoChecked(trash, item);
}

// By the mount of the item's folder and not by the item's own device, which
// on an overlay differs from its folder's for a file in the upper layer.
int IsOnHomeTrashMount(const Item& item, bool* onHome)
{
    const TrashDirectory* whereabouts = nullptr;
    if (int error = HomeTrashWhereabouts(&whereabouts))
        return error;
    *onHome = IsSameMount(whereabouts->mount, item.parentMount);
    return 0;
}

int RefuseBusyDirectory(const Item& item)
{
    bool busy = false;
    if (int error = IsBusyDirectory(item.identity, &busy))
        return error;
    return busy ? EBUSY : 0;
}

}  // namespace

std::string InfoPathOf(const TrashDirectory& trash, const std::string& path)
{
    return trash.topdir.empty() ? path : path.substr(trash.topdir.size());
}

// Nothing is ever copied across filesystems, and nothing is erased. The home
// trash is opened, or made, only for items on its mount, so a home that
// cannot take them never stands in the way of an item elsewhere.
int TrashItem(const std::string& path)
{
    BeginTurn(path);
    Item item;
    if (int error = DescribeItem(path, &item))
        return error;
    if (int error = RefuseBusyDirectory(item))
        return error;
    bool onHome = false;
    if (int error = IsOnHomeTrashMount(item, &onHome))
        return error;
    if (onHome) {
        int error = 0;
        TrashDirectory* home = HomeTrash(&error);
        if (home == nullptr)
            return error;
        error = MoveIntoChecked(home, item);
        if (error != EXDEV)
            return error;
    }
    return MoveToTopdirTrash(item);
}

void ForgetTrashesAndMounts()
{
    ForgetTrashDirectories();
    ForgetMountPoints();
    lastTopdir.reset();
    mountTableReread = false;
    ForgetAncestry();
    ForgetBusyDirectories();
    ForgetBarrierKinds();
    ForgetPreparedInfo();
}
