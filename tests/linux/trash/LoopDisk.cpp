/*
 * Gives a test a disk of its own under root_. SetUp enters the private mount namespace before
 * anything is mounted, the test then calls Mount with its filesystem, and TearDown detaches
 * whatever was mounted. Mount reports failure as text, so the caller can skip.
 */
#include "tests/linux/trash/LoopDisk.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ostream>

#include "tests/linux/trash/PrivateMounts.h"

void PrintTo(const Filesystem& filesystem, std::ostream* out)
{
    *out << filesystem.title;
}

void LoopDisk::SetUp()
{
    TempHome::SetUp();
    // A skip returns here with mounted_ still false, so TearDown unmounts nothing.
    if (std::string reason = EnterPrivateMounts(); !reason.empty())
        GTEST_SKIP() << reason;
    disk_ = root_ + "/disk";
    mkdir(disk_.c_str(), 0755);
}

void LoopDisk::TearDown()
{
    // A lazy detach succeeds even while files on the disk are still open.
    if (mounted_)
        umount2(disk_.c_str(), MNT_DETACH);
    TempHome::TearDown();
}

// The loop mount lets go of its device when unmounted.
std::string LoopDisk::Mount(const Filesystem& filesystem)
{
    if (filesystem.mkfs == nullptr) {
        if (mount(filesystem.type, disk_.c_str(), filesystem.type, 0, filesystem.options) != 0)
            return "cannot mount a " + std::string(filesystem.type);
        mounted_ = true;
        return "";
    }
    std::string tool = std::string("mkfs.") + filesystem.type;
    if (std::system(("command -v " + tool + " >/dev/null").c_str()) != 0)
        return "needs " + tool;
    // Sparse, and large enough for the smallest XFS.
    std::string image = root_ + "/disk.img";
    std::string make = "truncate -s 320M " + image + " && " + filesystem.mkfs + " " + image + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        return "cannot make the image: " + make;
    // The mount command sets up the loop device, which mount(2) would not; "ssd" becomes "-o
    // loop,ssd".
    std::string command = "mount -t " + std::string(filesystem.type) + " -o loop," + filesystem.options + " " +
                          image + " " + disk_ + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return "cannot loop-mount an image of " + std::string(filesystem.type) + " here";
    mounted_ = true;
    return "";
}
