/*
 * Compares an item against a cached chain of directories, climbed from the current one by the
 * first query; a later change of directory shows only after ForgetBusyDirectories.
 */
#include "platform/linux/trash/BusyDirectories.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/linux/SystemCalls.h"

namespace {

std::optional<std::vector<FileIdentity>> busy;

int ClimbFromCurrentDirectory(std::vector<FileIdentity>* chain)
{
    int fd = sys::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ClimbFrom(fd, [](const FileIdentity&) { return false; }, chain);
    sys::close(fd);
    return error;
}

}  // namespace

int IsBusyDirectory(FileIdentity item, bool* isBusy)
{
    if (!busy) {
        std::vector<FileIdentity> chain;
        if (int error = ClimbFromCurrentDirectory(&chain))
            return error;
        // Kept only after a climb without error, so a failed one is tried again at the next call.
        busy = std::move(chain);
    }
    *isBusy = std::find(busy->begin(), busy->end(), item) != busy->end();
    return 0;
}

void ForgetBusyDirectories()
{
    busy.reset();
}
