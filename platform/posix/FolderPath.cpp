#include "platform/posix/FolderPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/posix/SystemCalls.h"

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

// Without /proc, the kernel still names the current folder; so the process
// stands in the folder for as long as it takes to ask, and then goes back to
// where it stood, which it holds open for that.
int FromWorkingDirectory(int fd, std::string* path)
{
    int back = sys::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (back < 0)
        return errno;
    int error = sys::fchdir(fd) == 0 ? 0 : errno;
    if (error == 0) {
        char buffer[PATH_MAX];
        error = sys::getcwd(buffer, sizeof buffer) != nullptr ? 0 : errno;
        if (error == 0)
            *path = buffer;
        if (sys::fchdir(back) != 0)
            error = errno;
    }
    sys::close(back);
    return error;
}

}  // namespace

int FolderPathOf(int fd, std::string* path)
{
    int error = FromProc(fd, path);
    if (error == ENOENT || error == EACCES)
        error = FromWorkingDirectory(fd, path);
    return error;
}
