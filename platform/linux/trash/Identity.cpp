/*
 * Tells files, mounts and the root apart by the device, inode and mount numbers that fstat and
 * statx report. ClimbFrom repeats the fstat lookup on each ".." it opens, while MountAndIdentityOf
 * leaves decoding to MountAndIdentityFrom, which also takes a statx answer obtained elsewhere.
 * Functions that can fail return 0 or an errno.
 */
#include "platform/linux/trash/Identity.h"

#include <fcntl.h>

#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/linux/SystemCalls.h"

namespace {

// Far deeper than any real tree; a longer climb means the tree changes under us.
constexpr size_t DeepestClimb = 4096;

// O_PATH, so that a folder we may search but not read can still be climbed.
constexpr int ClimbFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

}  // namespace

FileIdentity IdentityOf(const struct stat& status)
{
    return {status.st_dev, status.st_ino};
}

int IdentityOfDescriptor(int fd, FileIdentity* id)
{
    struct stat status;
    if (sys::fstat(fd, &status) != 0)
        return errno;
    *id = IdentityOf(status);
    return 0;
}

int ClimbFrom(int fd, const std::function<bool(const FileIdentity&)>& known, std::vector<FileIdentity>* chain)
{
    FileIdentity here;
    if (int error = IdentityOfDescriptor(fd, &here))
        return error;
    int current = fd;
    int error = 0;
    while (chain->size() < DeepestClimb) {
        chain->push_back(here);
        if (known(here))
            break;
        int up = sys::openat(current, "..", ClimbFlags);
        FileIdentity above;
        error = up < 0 ? errno : IdentityOfDescriptor(up, &above);
        // Each descriptor opened on the way is closed once ".." has been tried from it; the
        // caller's own is spared.
        if (current != fd)
            sys::close(current);
        current = up;
        // The root's ".." is the root itself, so an unchanged identity ends the climb before it is
        // appended twice.
        if (error != 0 || above == here)
            break;
        here = above;
    }
    // After a failed openat `current` is -1, with nothing left to close.
    if (current != fd && current >= 0)
        sys::close(current);
    if (error == 0 && chain->size() >= DeepestClimb)
        error = ELOOP;
    return error;
}

bool IsSameMount(const MountIdentity& one, const MountIdentity& other)
{
    // Unless both ids are known, two bind mounts of one filesystem count as the same mount.
    if (one.hasId && other.hasId)
        return one.id == other.id;
    return one.device == other.device;
}

int MountAndIdentityOf(int dir, const char* path, int flags, MountIdentity* mount, FileIdentity* id)
{
    struct statx status;
    if (sys::statx(dir, path, flags, MountAndIdentityMask, &status) != 0)
        return errno;
    MountAndIdentityFrom(status, mount, id);
    return 0;
}

void MountAndIdentityFrom(const struct statx& status, MountIdentity* mount, FileIdentity* id)
{
    dev_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
    mount->hasId = (status.stx_mask & STATX_MNT_ID) != 0;
    mount->id = status.stx_mnt_id;
    mount->device = device;
    *id = {device, status.stx_ino};
}

int IsTopOfItsMount(int fd, bool* top)
{
    struct statx status;
    // The attributes come back whatever the mask asks for, so STATX_INO is enough.
    if (sys::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &status) != 0)
        return errno;
    *top = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 ||
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return 0;
}
