#include "platform/linux/trash/Barrier.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Identity.h"

namespace {

constexpr long Ext4SuperMagic = 0xEF53;
constexpr long TmpfsMagic = 0x01021994;
constexpr long RamfsMagic = 0x858458F6;
constexpr long BtrfsSuperMagic = 0x9123683E;
constexpr long XfsSuperMagic = 0x58465342;
// btrfs's default max_inline: a file up to this size lives in the metadata.
constexpr size_t BtrfsInlineLimit = 2048;

// The barrier found for each device this run.
std::vector<std::pair<dev_t, BarrierKind>> decided;

// The kernel's name for the block device, as its sysfs entries use it.
std::string DeviceName(dev_t device)
{
    std::ifstream uevent("/sys/dev/block/" + std::to_string(major(device)) + ":" +
                         std::to_string(minor(device)) + "/uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (line.compare(0, 8, "DEVNAME=") == 0)
            return line.substr(8);
    return "";
}

// A journal is attached when its commit thread has a process id; an ext4
// without one shows "<none>".
bool HasJournal(const std::string& name)
{
    std::ifstream task("/sys/fs/ext4/" + name + "/journal_task");
    long pid = 0;
    return static_cast<bool>(task >> pid) && pid > 0;
}

// The mount options the power-cut test has shown to hold: commits that
// flush the device cache ("barrier", not "nobarrier"), and the default
// data=ordered, whose ordering of data and metadata the argument below
// rests on; data=writeback and data=journal order them otherwise.
bool CommitsInOrder(const std::string& name)
{
    std::ifstream options("/proc/fs/ext4/" + name + "/options");
    std::string option;
    bool barrier = false;
    bool ordered = false;
    while (std::getline(options, option)) {
        if (option == "nobarrier")
            return false;
        barrier = barrier || option == "barrier";
        ordered = ordered || option == "data=ordered";
    }
    return barrier && ordered;
}

// The filesystem's own options for the mount `directory` is reached
// through, as /proc/self/mountinfo lists them after the " - ", the type
// and the source; empty when the mount cannot be told.
std::string SuperOptions(int directory)
{
    MountIdentity mount;
    FileIdentity ignored;
    if (MountAndIdentityOf(directory, "", AT_EMPTY_PATH, &mount, &ignored) != 0 || !mount.hasId)
        return "";
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        uint64_t id = 0;
        if (!(fields >> id) || id != mount.id)
            continue;
        size_t separator = line.find(" - ");
        std::istringstream rest(separator == std::string::npos ? "" : line.substr(separator + 3));
        std::string type, source, options;
        rest >> type >> source >> options;
        return options;
    }
    return "";
}

bool HasOption(const std::string& options, const std::string& prefix)
{
    std::istringstream list(options);
    for (std::string option; std::getline(list, option, ',');)
        if (option.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// btrfs commits a transaction whole, and its commit flushes the device
// cache before the superblock that makes it current. A file small enough is
// stored in the metadata as it is written out, in the running transaction,
// so once the write-out has been waited for its contents are in the
// transaction that its name and its item's move join or in an earlier one:
// none can outlive them. No flush is made, so btrfs's log is not written,
// whose replay after a crash brings back the names in info/ of items whose
// moves it does not hold. Compression and a max_inline of one's own change
// how the file is stored, and "nobarrier" commits without the flush: those
// get the flush.
BarrierKind BtrfsBarrier(int directory)
{
    std::string options = SuperOptions(directory);
    if (options.empty() || HasOption(options, "nobarrier") || HasOption(options, "max_inline=") ||
        HasOption(options, "compress"))
        return BarrierKind::Flush;
    return BarrierKind::InlineWriteOut;
}

}  // namespace

// On ext4 with a journal whose commits flush the device cache, a rename
// reaches stable storage only through a journal commit, and that commit
// starts with a cache flush. Waiting for the write-out means the info
// file's data writes have completed, and its block mapping (unwritten
// extents converted too) has joined the running transaction, before the
// rename is issued. Transactions commit in order, so the rename commits
// with or after that mapping, behind a flush that already covers the data:
// it cannot outlive the info file's contents. With "nobarrier" or in another
// data mode that is not shown, and only the full flush will do.
//
// XFS logs every change to its metadata in one order, and every log write
// that ends a checkpoint flushes the device cache first. Its write-out of a
// file ends only after the transaction that records the file's new size on
// disk, so once it has been waited for, that transaction is logged before
// the rename is issued: a log that holds the rename holds the size, behind
// a flush that covers the data.
//
// Without a journal the flush before the name is not enough: the inode
// keeps on disk the link count 0 that the flush wrote, and e2fsck drops the
// file after a crash while the rename may have reached the disk. So the
// inode is written again once named. A journal that cannot be shown is
// taken for none.
BarrierKind DecideBarrier(int directory, dev_t device)
{
    struct statfs filesystem;
    if (sys::fstatfs(directory, &filesystem) != 0)
        return BarrierKind::FlushAndLink;
    if (filesystem.f_type == TmpfsMagic || filesystem.f_type == RamfsMagic)
        return BarrierKind::None;
    if (filesystem.f_type == XfsSuperMagic)
        return BarrierKind::WriteOut;
    if (filesystem.f_type == BtrfsSuperMagic)
        return BtrfsBarrier(directory);
    if (filesystem.f_type != Ext4SuperMagic)
        return BarrierKind::Flush;
    std::string name = DeviceName(device);
    if (name.empty() || !HasJournal(name))
        return BarrierKind::FlushAndLink;
    return CommitsInOrder(name) ? BarrierKind::WriteOut : BarrierKind::Flush;
}

// Decided once per device: the answer holds for as long as the mount does.
BarrierKind BarrierOf(int directory, dev_t device)
{
    for (const auto& [seen, kind] : decided)
        if (seen == device)
            return kind;
    BarrierKind kind = DecideBarrier(directory, device);
    decided.emplace_back(device, kind);
    return kind;
}

BarrierKind BarrierForSize(BarrierKind kind, size_t size)
{
    if (kind != BarrierKind::InlineWriteOut)
        return kind;
    return size < BtrfsInlineLimit ? BarrierKind::WriteOut : BarrierKind::Flush;
}

void ForgetBarrierKinds()
{
    decided.clear();
}

int Barrier(int fd, BarrierKind kind)
{
    int result = 0;
    if (kind == BarrierKind::WriteOut)
        result = sys::sync_file_range(fd, 0, 0,
                                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                          SYNC_FILE_RANGE_WAIT_AFTER);
    else if (kind != BarrierKind::None)
        result = sys::fdatasync(fd);
    return result == 0 ? 0 : errno;
}

// Changing the mode to the one it has dirties the inode, so the fsync writes
// it again, now with its link; the fsync of info/ writes the entry.
int SettleLink(int fd, int directory, BarrierKind kind)
{
    if (kind != BarrierKind::FlushAndLink)
        return 0;
    if (sys::fchmod(fd, 0600) != 0 || sys::fsync(fd) != 0 || sys::fsync(directory) != 0)
        return errno;
    return 0;
}

bool WriteOutIsDurable(int directory, dev_t device)
{
    return BarrierOf(directory, device) == BarrierKind::WriteOut;
}

int Barrier(int fd, bool writeOutIsDurable)
{
    return Barrier(fd, writeOutIsDurable ? BarrierKind::WriteOut : BarrierKind::Flush);
}
