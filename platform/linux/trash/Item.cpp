#include "platform/linux/trash/Item.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/FolderPath.h"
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

}  // namespace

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

void ForgetLastFolder()
{
    lastFolder = KnownFolder();
}
