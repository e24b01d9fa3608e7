#include "platform/linux/trash/Item.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/FolderPath.h"
#include "platform/linux/Look.h"
#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"
#include "platform/linux/trash/KnownTrashes.h"
#include "platform/linux/trash/Refusals.h"
#include "platform/linux/trash/Topdir.h"

namespace {

// The path of the last item's folder, kept while it still names that very
// folder: one lstat of it costs less than asking the kernel for the path
// again, and a folder renamed or swapped for a link since is asked afresh.
struct KnownFolder {
    FileIdentity identity;
    std::string path;
};
KnownFolder lastFolder;

bool LastPathLeadsTo(FileIdentity identity, std::string* path)
{
    struct stat status;
    if (lastFolder.path.empty() || lastFolder.identity != identity ||
        sys::fstatat(AT_FDCWD, lastFolder.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        IdentityOf(status) != identity)
        return false;
    *path = lastFolder.path;
    return true;
}

// A path that this turn's getcwd gave for the held current folder (named)
// serves as it is: it is the kernel's name for the folder now, which the
// lstat of the last path would only confirm of an older answer. A folder
// renamed since that getcwd is renamed after the look, as it could be just
// after the lstat.
int PathOfFolder(int folder, FileIdentity identity, bool named, std::string* path)
{
    if (!named && !LastPathLeadsTo(identity, path)) {
        lastFolder = KnownFolder();
        if (int error = FolderPathOf(folder, path))
            return error;
    }
    lastFolder = {identity, *path};
    return 0;
}

// The held look's folder is asked once per look (see StatusOfFolder), so
// every item and every match taken from it shares the one answer.
int MountAndIdentityOfFolder(int folder, MountIdentity* mount, FileIdentity* id)
{
    struct statx status;
    if (int error = StatusOfFolder(folder, MountAndIdentityMask, &status))
        return error;
    MountAndIdentityFrom(status, mount, id);
    return 0;
}

// The existence test's lstat of this very entry in this very held folder
// serves when nothing came between. A neighbour's change between that lstat
// and now is the same as a change just after a second lstat, which the move
// already has to meet: it renames with RENAME_NOREPLACE from the held folder,
// so it fails for an entry gone and never replaces one.
int StatusOfEntry(int folder, const std::string& name, struct stat* status)
{
    if (TakeFoundStatus(folder, name, status))
        return 0;
    return sys::fstatat(folder, name.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

}  // namespace

// The current folder and those above it are refused before anything else
// is learnt of them: the root, say, may have no mount top to be found.
int DescribeItem(int folder, const std::string& name, Item* item)
{
    item->name = name;
    item->parentFd = folder;
    // What this turn's getcwd said serves this item alone, however it ends.
    bool named = TakeCurrentFolderPath(folder, &item->parentPath);
    struct stat status;
    if (int error = StatusOfEntry(folder, name, &status))
        return error;
    item->identity = IdentityOf(status);
    item->isDirectory = S_ISDIR(status.st_mode);
    if (int error = RefuseBusyDirectory(*item))
        return error;
    FileIdentity parent;
    if (int error = MountAndIdentityOfFolder(folder, &item->parentMount, &parent))
        return error;
    if (int error = PathOfFolder(folder, parent, named, &item->parentPath))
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

void ForgetLastFolder()
{
    lastFolder = KnownFolder();
}
