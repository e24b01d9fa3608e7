/*
 * Unshares the mount namespace once per process and keeps the outcome, so later calls return the
 * same reason, failure included.
 */
#include "tests/linux/trash/PrivateMounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string EnterPrivateMounts()
{
    static std::string reason = [] {
        if (geteuid() != 0)
            return std::string("needs root to mount filesystems in a private mount namespace");
        if (unshare(CLONE_NEWNS) != 0)
            return std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
        // The new namespace inherits shared propagation; without this, mounts would spread
        // outside.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    return reason;
}
