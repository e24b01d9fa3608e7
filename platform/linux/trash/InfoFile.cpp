#include "platform/linux/trash/InfoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Barrier.h"
#include "platform/linux/trash/PreparedInfo.h"
#include "platform/linux/trash/TrashDirectory.h"
#include "platform/linux/trash/TrashInfo.h"

namespace {

int WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = sys::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(written);
    }
    return 0;
}

// The mode is set explicitly, so that no umask can make the file one that
// readers of the trash cannot open. Then the contents.
int Fill(int fd, const std::string& text)
{
    if (sys::fchmod(fd, 0600) != 0)
        return errno;
    return WriteAll(fd, text);
}

BarrierKind BarrierOfTrash(const TrashDirectory& trash)
{
    return BarrierOf(trash.info, trash.infoIdentity.device);
}

int FillAndSettle(const TrashDirectory& trash, int fd, const std::string& text)
{
    if (int error = Fill(fd, text))
        return error;
    return Barrier(fd, BarrierForSize(BarrierOfTrash(trash), text.size()));
}

int CloseKeepingFirstError(int fd, int error)
{
    if (sys::close(fd) != 0 && error == 0)
        return errno;
    return error;
}

// Once named, the file is made as durable as the filesystem needs and
// closed; a failure takes the name away again.
int SettleNamed(const TrashDirectory& trash, int fd, const std::string& infoName)
{
    int error = CloseKeepingFirstError(fd, SettleLink(fd, trash.info, BarrierOfTrash(trash)));
    if (error != 0)
        sys::unlinkat(trash.info, infoName.c_str(), 0);
    return error;
}

// A file opened with O_TMPFILE gets its name through its descriptor.
// Without CAP_DAC_READ_SEARCH older kernels refuse AT_EMPTY_PATH with
// ENOENT; the descriptor's /proc link then does the same.
int LinkUnnamed(const TrashDirectory& trash, int fd, const std::string& infoName)
{
    if (sys::linkat(fd, "", trash.info, infoName.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return sys::linkat(AT_FDCWD, self.c_str(), trash.info, infoName.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                       : errno;
}

// Where unnamed files are refused, the exclusive create reserves the name
// instead; only there can a kill before the write leave an empty file.
int WriteNamed(const TrashDirectory& trash, const std::string& infoName, const std::string& text)
{
    int fd = sys::openat(trash.info, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    if (int error = FillAndSettle(trash, fd, text)) {
        sys::close(fd);
        sys::unlinkat(trash.info, infoName.c_str(), 0);
        return error;
    }
    return SettleNamed(trash, fd, infoName);
}

bool RefusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The prepared file is waited for and named; EEXIST keeps it for the next
// name. Anything else gives it up (-1), and the item is handled directly.
int NamePrepared(const TrashDirectory& trash, const std::string& infoName, const std::string& path)
{
    int fd = PreparedInfoFor(trash, path);
    if (fd < 0)
        return -1;
    int error = LinkUnnamed(trash, fd, infoName);
    if (error == EEXIST)
        return EEXIST;
    if (error != 0) {
        DropPreparedInfo();
        return -1;
    }
    HandOverPreparedInfo();
    return SettleNamed(trash, fd, infoName);
}

// A name seen taken is given up before the barrier is paid for; the link
// alone decides for a name taken after this look, and where there is no
// barrier, for every name.
int WriteDirectly(const TrashDirectory& trash, const std::string& infoName, const std::string& text)
{
    struct stat taken;
    if (BarrierOfTrash(trash) != BarrierKind::None &&
        sys::fstatat(trash.info, infoName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    int fd = sys::openat(trash.info, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return RefusesUnnamedFiles(errno) ? WriteNamed(trash, infoName, text) : errno;
    int error = FillAndSettle(trash, fd, text);
    if (error != 0)
        return CloseKeepingFirstError(fd, error);
    error = LinkUnnamed(trash, fd, infoName);
    if (error == ENOENT) {
        // No way to name it here (no /proc): the named create still works.
        sys::close(fd);
        return WriteNamed(trash, infoName, text);
    }
    if (error != 0)
        return CloseKeepingFirstError(fd, error);
    return SettleNamed(trash, fd, infoName);
}

}  // namespace

// The file is written while it has no name, and named only once its
// contents are settled: it appears complete or not at all. Linking fails
// with EEXIST on a taken name, which reserves names as O_EXCL does. A
// prepared file has its barrier under way, and its link decides whether the
// name is taken; the text is made only when there is none.
int WriteInfoFile(const TrashDirectory& trash, const std::string& infoName, const std::string& path,
                  std::time_t deletedAt)
{
    NoteTrashInUse(trash);
    int prepared = NamePrepared(trash, infoName, path);
    if (prepared >= 0)
        return prepared;
    return WriteDirectly(trash, infoName, TrashInfoText(path, deletedAt));
}

int WriteUnnamedInfo(int info, const std::string& text, int* fd)
{
    *fd = sys::openat(info, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (*fd < 0)
        return errno;
    if (int error = Fill(*fd, text)) {
        sys::close(*fd);
        *fd = -1;
        return error;
    }
    return 0;
}
