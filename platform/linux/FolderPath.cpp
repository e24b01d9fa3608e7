#include "platform/linux/FolderPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/linux/SystemCalls.h"

namespace {

// The link in /proc reads as the path the kernel would print for the
// folder; what is not an absolute path (a folder outside our root, say)
// names no place we could put an item back to.
int FromProc(int fd, std::string* path)
{
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[PATH_MAX];
    ssize_t size = sys::readlinkat(AT_FDCWD, link.c_str(), buffer, sizeof buffer);
    if (size < 0)
        return errno;
    if (static_cast<size_t>(size) >= sizeof buffer)
        return ENAMETOOLONG;
    if (size == 0 || buffer[0] != '/')
        return ENOENT;
    path->assign(buffer, static_cast<size_t>(size));
    return 0;
}

constexpr size_t DeepestClimb = 4096;
constexpr int ClimbFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool SameEntry(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The name under which `parent` holds the folder `child`, found by its
// identity. A listing gives the inode of the entry itself, which for a mount
// point is the folder under the mount; so where the child is on another
// device than its parent, every folder is looked at through the mount.
int NameIn(int parent, const struct stat& above, const struct stat& child, std::string* name)
{
    DIR* listing = sys::opendirat(parent, ".");
    if (listing == nullptr)
        return errno;
    bool acrossMount = child.st_dev != above.st_dev;
    int error = ENOENT;
    while (dirent* entry = sys::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        bool candidate = acrossMount ? entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN
                                     : entry->d_ino == child.st_ino;
        struct stat status;
        if (candidate && sys::fstatat(parent, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameEntry(status, child)) {
            *name = entry->d_name;
            error = 0;
            break;
        }
    }
    if (error == ENOENT && errno != 0)
        error = errno;
    sys::closedir(listing);
    return error;
}

// Without /proc, the path is found as the kernel would find it, climbing
// ".." to the root and naming each folder on the way by its identity.
int FromClimb(int fd, std::string* path)
{
    std::vector<std::string> names;
    int here = sys::openat(fd, ".", ClimbFlags);
    if (here < 0)
        return errno;
    struct stat hereStatus;
    int error = sys::fstat(here, &hereStatus) == 0 ? ELOOP : errno;
    for (size_t step = 0; error == ELOOP && step < DeepestClimb; ++step) {
        int up = sys::openat(here, "..", ClimbFlags);
        struct stat upStatus;
        if (up < 0 || sys::fstat(up, &upStatus) != 0) {
            error = errno;
        } else if (SameEntry(upStatus, hereStatus)) {
            error = 0;
        } else {
            names.emplace_back();
            int nameError = NameIn(up, upStatus, hereStatus, &names.back());
            error = nameError != 0 ? nameError : ELOOP;
            hereStatus = upStatus;
        }
        if (up >= 0) {
            sys::close(here);
            here = up;
        }
    }
    sys::close(here);
    if (error != 0)
        return error;
    path->clear();
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        *path += "/" + *name;
    if (path->empty())
        *path = "/";
    return 0;
}

}  // namespace

int FolderPathOf(int fd, std::string* path)
{
    int error = FromProc(fd, path);
    if (error == ENOENT || error == EACCES)
        error = FromClimb(fd, path);
    return error;
}
