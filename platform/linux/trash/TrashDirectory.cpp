#include "platform/linux/trash/TrashDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"
#include "platform/linux/trash/HomeTrashPath.h"
#include "platform/linux/trash/PrivateDirectory.h"
#include "platform/linux/trash/Topdir.h"

namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// files/ and info/ must be on the trash's own filesystem: a move into files/
// is ordered after its info file only there, and an info/ mounted apart
// leaves with its mount and strands what files/ holds.
int LearnIdentities(int top, TrashDirectory* trash)
{
    FileIdentity self;
    if (int error = MountAndIdentityOf(top, "", AT_EMPTY_PATH, &trash->mount, &self))
        return error;
    if (int error = IdentityOfDescriptor(trash->files, &trash->filesIdentity))
        return error;
    if (int error = IdentityOfDescriptor(trash->info, &trash->infoIdentity))
        return error;
    if (trash->filesIdentity.device != self.device || trash->infoIdentity.device != self.device)
        return EXDEV;
    return ClimbFrom(top, [](const FileIdentity&) { return false; }, &trash->chain);
}

// Fills in a trash whose directory is open as `top`, checked private, then
// closes `top`.
int PrepareTrash(int top, TrashDirectory* trash)
{
    int error = CheckPrivate(top);
    if (error == 0)
        error = OpenOwnDirectory(top, trash->root, "files", &trash->files, &trash->created);
    if (error == 0)
        error = OpenOwnDirectory(top, trash->root, "info", &trash->info, &trash->created);
    if (error == 0)
        error = LearnIdentities(top, trash);
    sys::close(top);
    if (error != 0)
        CloseTrash(trash);
    return error;
}

// The shared .Trash counts only as a real directory with the sticky bit, so
// that no user can remove or replace another's folder in it.
int OpenSharedTrash(int top, const std::string& shared, const std::string& uid, int* fd,
                    std::vector<std::string>* created)
{
    int sharedFd = sys::openat(top, ".Trash", DirectoryFlags | O_NOFOLLOW);
    if (sharedFd < 0)
        return errno;
    struct stat status;
    int error = sys::fstat(sharedFd, &status) != 0 ? errno : (status.st_mode & S_ISVTX) ? 0 : EPERM;
    if (error == 0)
        error = OpenOwnDirectory(sharedFd, shared, uid, fd, created);
    sys::close(sharedFd);
    return error;
}

std::string PrefixOf(const Topdir& topdir)
{
    return topdir.path == "/" ? "/" : topdir.path + "/";
}

}  // namespace

TrashDirectory::~TrashDirectory()
{
    if (base >= 0)
        sys::close(base);
}

int OpenHomeTrash(TrashDirectory* trash)
{
    trash->root = HomeTrashPath();
    int top = sys::open(trash->root.c_str(), DirectoryFlags);
    if (top < 0 && errno == ENOENT) {
        if (int error = MakeDirectories(trash->root, &trash->created))
            return error;
        top = sys::open(trash->root.c_str(), DirectoryFlags);
    }
    if (top < 0)
        return errno;
    return PrepareTrash(top, trash);
}

// Everything is opened and made from the held top folder, and what is made
// is recorded relative to it.
int OpenTopdirTrash(const Topdir& topdir, TrashDirectory* trash)
{
    trash->base = sys::openat(topdir.fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (trash->base < 0)
        return errno;
    int top = sys::openat(topdir.fd, ".", DirectoryFlags);
    if (top < 0)
        return errno;
    std::string uid = std::to_string(getuid());
    int fd = -1;
    int error = OpenSharedTrash(top, ".Trash", uid, &fd, &trash->created);
    trash->root = ".Trash/" + uid;
    if (error != 0) {
        RemoveCreated(trash);
        error = OpenOwnDirectory(top, "", ".Trash-" + uid, &fd, &trash->created);
        trash->root = ".Trash-" + uid;
    }
    sys::close(top);
    if (error != 0)
        return error;
    trash->topdir = PrefixOf(topdir);
    return PrepareTrash(fd, trash);
}

void CloseTrash(TrashDirectory* trash)
{
    if (trash->files >= 0)
        sys::close(trash->files);
    if (trash->info >= 0)
        sys::close(trash->info);
    trash->files = trash->info = -1;
}

// Only empty folders go, so a folder that meanwhile got content stays, and
// with it every folder above it: another run may have found the trash we
// made and be using it. One that run has yet to fill may still go; it then
// prepares the trash again (ForgetTrashIfRemoved).
void RemoveCreated(TrashDirectory* trash)
{
    for (auto made = trash->created.rbegin(); made != trash->created.rend(); ++made) {
        if (sys::unlinkat(trash->base, made->c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            break;
    }
    trash->created.clear();
}
