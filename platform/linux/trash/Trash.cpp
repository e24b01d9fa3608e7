#include "platform/linux/trash/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"
#include "platform/linux/trash/Barrier.h"
#include "platform/linux/trash/BusyDirectories.h"
#include "platform/linux/trash/InfoFile.h"
#include "platform/linux/trash/Item.h"
#include "platform/linux/trash/KnownTrashes.h"
#include "platform/linux/trash/MountPoints.h"
#include "platform/linux/trash/PreparedInfo.h"
#include "platform/linux/trash/RandomTag.h"
#include "platform/linux/trash/Refusals.h"
#include "platform/linux/trash/Topdir.h"
#include "platform/linux/trash/TrashName.h"

namespace {

// Each clash draws a new random tag, so this many in a row means something
// other than chance is at work.
constexpr int MostNameAttempts = 64;

// RENAME_NOREPLACE, because a plain rename would silently replace a stray
// entry of that name in files/. A name seen taken there is given up before
// any info file names it, so that no kill in between can leave a stray with
// our item's history; the rename alone decides for one taken after this look.
int MoveUnderName(const TrashDirectory& trash, const Item& item, const std::string& name, const std::string& path,
                  std::time_t deletedAt)
{
    struct stat taken;
    if (sys::fstatat(trash.files, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    std::string infoName = name + ".trashinfo";
    if (int error = WriteInfoFile(trash, infoName, path, deletedAt))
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
    *path = InfoPathOf(trash.topdir, item.path);
    return 0;
}

// A taken name, in files/ or in info/, only sends us to another name.
int MoveInto(const TrashDirectory& trash, const Item& item)
{
    std::string_view original = item.name;
    std::string path;
    if (int error = OriginalPath(trash, item, &path))
        return error;
    std::time_t deletedAt = std::time(nullptr);
    std::string name = FirstTrashName(original);
    for (int attempt = 0; attempt < MostNameAttempts; ++attempt) {
        int error = MoveUnderName(trash, item, name, path, deletedAt);
        if (error != EEXIST)
            return error;
        name = TaggedTrashName(original, NextRandom());
    }
    return EEXIST;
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

// An item on another mount goes to the trash of that mount's top folder,
// found from the item's folder (by the mount's id, the mount table, or a
// climb up the mount).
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
    const TrashWhereabouts* whereabouts = nullptr;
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
        // A rename into the home trash that crosses mounts although the
        // mounts looked the same (a bind mount, where the kernel gives no
        // mount ids and the devices agree) sends the item to its own mount's.
        if (error != EXDEV)
            return error;
    }
    return MoveToTopdirTrash(item);
}

}  // namespace

std::string InfoPathOf(const std::string& topdir, const std::string& path)
{
    return topdir.empty() ? path : path.substr(topdir.size());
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
    ForgetLastTopdir();
    ForgetLastFolder();
    ForgetAncestry();
    ForgetBusyDirectories();
    ForgetBarrierKinds();
    ForgetPreparedInfo();
}
