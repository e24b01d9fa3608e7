#include "platform/linux/trash/PrivateDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/AccessList.h"

namespace {

constexpr mode_t PrivateMode = 0700;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string Within(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

// The umask is the user's wish for their files, not for the trash: a trash
// folder is private and usable by its owner whatever it says.
int MakePrivateDirectory(int parent, const char* name)
{
    mode_t previous = umask(S_IRWXG | S_IRWXO);
    int result = sys::mkdirat(parent, name, PrivateMode);
    int error = errno;
    umask(previous);
    return result == 0 ? 0 : error;
}

// Missing parents are created private too; existing ones are taken as they are.
int MakeDirectories(const std::string& path, std::vector<std::string>* created)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        int error = MakePrivateDirectory(AT_FDCWD, prefix.c_str());
        if (error == 0)
            created->push_back(prefix);
        else if (error != EEXIST)
            return error;
        if (slash == std::string::npos)
            return 0;
    }
}

// Whoever else may write to a trash folder may swap what it holds for
// folders of their own, and so read or delete what we trash. Group write is
// left alone, as distributions with a group per user grant it; so is a named
// group's in an access list.
int CheckPrivate(int fd)
{
    struct stat status;
    if (sys::fstat(fd, &status) != 0)
        return errno;
    if (status.st_uid != getuid() || (status.st_mode & S_IWOTH) != 0)
        return EPERM;
    return CheckAccessList(fd);
}

// Opens, creating it private when missing, a directory of the trash that
// must be a real one of our own: a planted link or a folder another user
// owns or may write to is never used.
int OpenOwnDirectory(int parent, const std::string& parentPath, const std::string& name, int* fd,
                     std::vector<std::string>* created)
{
    *fd = sys::openat(parent, name.c_str(), DirectoryFlags | O_NOFOLLOW);
    if (*fd < 0 && errno == ENOENT) {
        int error = MakePrivateDirectory(parent, name.c_str());
        if (error == 0)
            created->push_back(Within(parentPath, name));
        else if (error != EEXIST)
            return error;
        *fd = sys::openat(parent, name.c_str(), DirectoryFlags | O_NOFOLLOW);
    }
    if (*fd < 0)
        return errno == ELOOP ? ENOTDIR : errno;
    int error = CheckPrivate(*fd);
    if (error != 0) {
        sys::close(*fd);
        *fd = -1;
    }
    return error;
}
