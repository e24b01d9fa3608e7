#include "platform/linux/trash/Trash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/linux/FolderPath.h"
#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"
#include "platform/linux/trash/Barrier.h"
#include "platform/linux/trash/BusyDirectories.h"
#include "platform/linux/trash/Identity.h"
#include "platform/linux/trash/InfoFile.h"
#include "platform/linux/trash/MountPoints.h"
#include "platform/linux/trash/PreparedInfo.h"
#include "platform/linux/trash/TrashDirectory.h"
#include "platform/linux/trash/TrashInfo.h"
#include "platform/linux/trash/TrashName.h"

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

// An item as looked at, in the folder that the look holds open: the move is
// made relative to that folder, so that a folder swapped for a link after the
// look cannot send the move anywhere else.
struct Item {
    std::string path;  // where it really is: its folder's path as the kernel names it, and its name
    std::string name;
    int parentFd = -1;  // the look's, not ours to close
    FileIdentity identity;
    bool isDirectory = false;
    std::string parentPath;
    FileIdentity parent;
    MountIdentity parentMount;
    const Topdir* topdir = nullptr;  // the top folder of its folder's mount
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

// A trash on a mount's top folder records where the item was relative to
// that folder; a path that does not lie below it could not be put back.
int OriginalPath(const TrashDirectory& trash, const Item& item, std::string* path)
{
    if (!trash.topdir.empty() && item.path.compare(0, trash.topdir.size(), trash.topdir) != 0)
        return EXDEV;
    *path = InfoPathOf(trash, item.path);
    return 0;
}

// A taken name, in files/ or in info/, only sends us to another name.
int MoveInto(const TrashDirectory& trash, const Item& item)
{
    std::string_view original = item.name;
    if (original.empty())
        return EINVAL;
    std::string path;
    if (int error = OriginalPath(trash, item, &path))
        return error;
    std::string text = TrashInfoText(path, std::time(nullptr));
    std::string name = FirstTrashName(original);
    for (int attempt = 0; attempt < MostNameAttempts; ++attempt) {
        int error = MoveUnderName(trash, item, name, text);
        if (error != EEXIST)
            return error;
        name = TaggedTrashName(original, NextRandom());
    }
    return EEXIST;
}


// The top folder found for the last item's mount, so that the items of one
// mount cost no look at the mount table each; and whether the table was
// read again in this run.
struct KnownTopdir {
    MountIdentity mount;
    Topdir topdir;

    KnownTopdir() = default;
    KnownTopdir(const KnownTopdir&) = delete;
    KnownTopdir& operator=(const KnownTopdir&) = delete;
    ~KnownTopdir()
    {
        if (topdir.fd >= 0)
            sys::close(topdir.fd);
    }
};
std::unique_ptr<KnownTopdir> lastTopdir;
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

int TopdirOf(Item* item)
{
    if (lastTopdir && item->parentMount.hasId && IsSameMount(lastTopdir->mount, item->parentMount)) {
        item->topdir = &lastTopdir->topdir;
        return 0;
    }
    auto found = std::make_unique<KnownTopdir>();
    found->mount = item->parentMount;
    if (TopdirFromTable(*item, &found->topdir) != 0) {
        if (int error = ClimbToTopdir(*item, &found->topdir))
            return error;
    }
    lastTopdir = std::move(found);
    item->topdir = &lastTopdir->topdir;
    return 0;
}

// The path of the last item's folder, kept while it still names that very
// folder: one lstat of it costs less than asking the kernel for the path
// again, and a folder renamed or swapped for a link since is asked afresh.
struct KnownFolder {
    FileIdentity identity;
    std::string path;
};
KnownFolder lastFolder;

int PathOfFolder(int folder, FileIdentity identity, std::string* path)
{
    struct stat status;
    if (!lastFolder.path.empty() && lastFolder.identity == identity &&
        sys::fstatat(AT_FDCWD, lastFolder.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        IdentityOf(status) == identity) {
        *path = lastFolder.path;
        return 0;
    }
    lastFolder = KnownFolder();
    if (int error = FolderPathOf(folder, path))
        return error;
    lastFolder = {identity, *path};
    return 0;
}

int RefuseBusyDirectory(const Item& item)
{
    bool busy = false;
    if (int error = IsBusyDirectory(item.identity, &busy))
        return error;
    return busy ? EBUSY : 0;
}

// The current folder and those above it are refused before anything else
// is learnt of them: the root, say, may have no mount top to be found.
int DescribeItem(int folder, const std::string& name, Item* item)
{
    item->name = name;
    item->parentFd = folder;
    struct stat status;
    if (sys::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    item->identity = IdentityOf(status);
    item->isDirectory = S_ISDIR(status.st_mode);
    if (int error = RefuseBusyDirectory(*item))
        return error;
    FileIdentity parent;
    if (int error = MountAndIdentityOf(folder, "", AT_EMPTY_PATH, &item->parentMount, &parent))
        return error;
    if (int error = PathOfFolder(folder, parent, &item->parentPath))
        return error;
    item->path = JoinPath(item->parentPath, name);
    if (int error = LoadAncestry(folder, parent, &item->parent))
        return error;
    // Every trash of ours on the item's filesystem is guarded, not only the
    // one it would go to.
    if (int error = TopdirOf(item))
        return error;
    return SurveyTrashesOn(*item->topdir);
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

// Another run that made a trash and then found no use for it takes away
// what it made, and cannot know that we found the trash meanwhile; a move
// that fails for a trash so removed (the kernel says ENOENT, or on ext4
// EPERM, for a folder that is gone) is tried again in a trash prepared
// afresh, as the first to find none would make it.
constexpr int TrashWasRemoved = -1;
constexpr int MostPreparations = 8;

// A trash made for an item that then stays where it was is taken away again.
int MoveIntoChecked(TrashDirectory* trash, const Item& item)
{
    int error = RefuseTrashOrAround(item);
    if (error == 0)
        error = MoveInto(*trash, item);
    if (error != 0 && ForgetTrashIfRemoved(trash))
        return TrashWasRemoved;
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
    TrashDirectory* trash = TopdirTrash(*item.topdir, &error);
    if (trash == nullptr)
        return error == ENOENT ? TrashWasRemoved : error;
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

// Nothing is ever copied across filesystems, and nothing is erased. The home
// trash is opened, or made, only for items on its mount, so a home that
// cannot take them never stands in the way of an item elsewhere.
int MoveToItsTrash(const Item& item)
{
    bool onHome = false;
    if (int error = IsOnHomeTrashMount(item, &onHome))
        return error;
    if (onHome) {
        int error = 0;
        TrashDirectory* home = HomeTrash(&error);
        if (home == nullptr)
            return error == ENOENT ? TrashWasRemoved : error;
        error = MoveIntoChecked(home, item);
        if (error != EXDEV)
            return error;
    }
    return MoveToTopdirTrash(item);
}

}  // namespace

std::string InfoPathOf(const TrashDirectory& trash, const std::string& path)
{
    return trash.topdir.empty() ? path : path.substr(trash.topdir.size());
}

int TrashItemIn(int folder, const std::string& name)
{
    Item item;
    if (int error = DescribeItem(folder, name, &item))
        return error;
    BeginTurn(item.path);
    for (int preparation = 1;; ++preparation) {
        int error = MoveToItsTrash(item);
        if (error != TrashWasRemoved)
            return error;
        if (preparation == MostPreparations)
            return ENOENT;
    }
}

void ForgetTrashesAndMounts()
{
    ForgetTrashDirectories();
    ForgetMountPoints();
    lastTopdir.reset();
    lastFolder = KnownFolder();
    mountTableReread = false;
    ForgetAncestry();
    ForgetBusyDirectories();
    ForgetBarrierKinds();
    ForgetPreparedInfo();
}
