#include "platform/linux/trash/TrashGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"

// Climbing ".." from the root of a bind mount of files/ or info/ leaves the
// trash's tree, so those two are looked for on the way up as well.
bool IsAround(const TrashWhereabouts& trash, FileIdentity item, FileIdentity parent)
{
    if (std::find(trash.chain.begin(), trash.chain.end(), item) != trash.chain.end())
        return true;
    if (item == trash.filesIdentity || item == trash.infoIdentity)
        return true;
    if (!trash.exists || trash.chain.empty())
        return false;
    return IsAtOrBelow(parent, trash.chain.front()) || IsAtOrBelow(parent, trash.filesIdentity) ||
           IsAtOrBelow(parent, trash.infoIdentity);
}

// A trash of ours at `path` that may exist without this run having chosen
// it; nothing is made. One that cannot be reached is none to guard, and one
// that another user owns is none of ours.
int SurveyTrashAt(int top, const std::string& path, std::vector<TrashWhereabouts>* found)
{
    int fd = sys::openat(top, path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == EACCES ? 0 : errno;
    struct stat status;
    int error = sys::fstat(fd, &status) != 0 ? errno : 0;
    if (error != 0 || status.st_uid != getuid()) {
        sys::close(fd);
        return error;
    }
    TrashWhereabouts where;
    error = LearnWhereabouts(fd, true, &where);
    sys::close(fd);
    if (error == 0)
        found->push_back(std::move(where));
    return error;
}
