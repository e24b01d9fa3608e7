#include "platform/linux/trash/TrashWhereabouts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"
#include "platform/linux/trash/HomeTrashPath.h"

namespace {

// The deepest part of the home trash's path that we can reach: the trash
// itself, or the folder it would be made in. A home we cannot enter is no
// reason to refuse an item elsewhere.
int OpenDeepestExisting(std::string path, bool* whole)
{
    *whole = true;
    for (;;) {
        int fd = sys::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || path.size() <= 1)
            return fd < 0 ? -errno : fd;
        size_t slash = path.rfind('/');
        path.resize(slash == 0 ? 1 : slash);
        *whole = false;
    }
}

}  // namespace

// What a trash directory open as `fd` is, and what lies above it; files/
// and info/ only where they exist, since a missing one has nothing to guard.
int LearnWhereabouts(int fd, bool whole, TrashWhereabouts* where)
{
    FileIdentity ignored;
    int error = MountAndIdentityOf(fd, "", AT_EMPTY_PATH, &where->mount, &ignored);
    if (error == 0 && whole) {
        MountIdentity alsoIgnored;
        MountAndIdentityOf(fd, "files", AT_SYMLINK_NOFOLLOW, &alsoIgnored, &where->filesIdentity);
        MountAndIdentityOf(fd, "info", AT_SYMLINK_NOFOLLOW, &alsoIgnored, &where->infoIdentity);
    }
    if (error == 0)
        error = ClimbFrom(fd, [](const FileIdentity&) { return false; }, &where->chain);
    where->exists = whole;
    return error;
}

int FindHomeWhereabouts(TrashWhereabouts* where)
{
    bool whole = false;
    int fd = OpenDeepestExisting(HomeTrashPath(), &whole);
    if (fd < 0)
        return -fd;
    int error = LearnWhereabouts(fd, whole, where);
    sys::close(fd);
    return error;
}
