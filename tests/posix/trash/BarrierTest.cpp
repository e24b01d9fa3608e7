#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/SystemCalls.h"
#include "platform/posix/trash/Barrier.h"
#include "tests/posix/TempHome.h"
#include "tests/posix/trash/PrivateMounts.h"

namespace {

// A filesystem to decide the barrier for, and the decision it must get:
// the cheap write-out only where a journal with cache flushes orders it,
// the second flush once named where ext4 has no journal, nothing where
// nothing survives a power cut.
struct Filesystem {
    const char* title;
    const char* type;
    const char* mkfs;  // null for a filesystem in memory
    const char* options;
    BarrierKind kind;
};

void PrintTo(const Filesystem& filesystem, std::ostream* out)
{
    *out << filesystem.title;
}

// A private mount point for a filesystem of the test's choosing.
class LoopDisk : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        if (std::string reason = EnterPrivateMounts(); !reason.empty())
            GTEST_SKIP() << reason;
        disk_ = root_ + "/disk";
        mkdir(disk_.c_str(), 0755);
    }

    void TearDown() override
    {
        if (mounted_)
            umount2(disk_.c_str(), MNT_DETACH);
        TempHome::TearDown();
    }

    // The loop mount lets go of its device when unmounted.
    std::string MountImage(const Filesystem& filesystem)
    {
        std::string tool = std::string("mkfs.") + filesystem.type;
        if (std::system(("command -v " + tool + " >/dev/null").c_str()) != 0)
            return "needs " + tool;
        // Sparse, and large enough for the smallest XFS.
        std::string image = root_ + "/disk.img";
        std::string make = "truncate -s 320M " + image + " && " + filesystem.mkfs + " " + image + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return "cannot make the image: " + make;
        std::string mount = "mount -t " + std::string(filesystem.type) + " -o loop," + filesystem.options + " " +
                            image + " " + disk_ + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            return "cannot loop-mount an image of " + std::string(filesystem.type) + " here";
        mounted_ = true;
        return "";
    }

    std::string disk_;
    bool mounted_ = false;
};

class BarrierTest : public LoopDisk, public ::testing::WithParamInterface<Filesystem> {};

TEST_P(BarrierTest, IsChosenByWhatTheFilesystemKeepsAndOrders)
{
    const Filesystem& filesystem = GetParam();
    if (filesystem.mkfs == nullptr) {
        ASSERT_EQ(mount(filesystem.type, disk_.c_str(), filesystem.type, 0, filesystem.options), 0);
        mounted_ = true;
    } else if (std::string reason = MountImage(filesystem); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    int folder = open(disk_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct stat status;
    ASSERT_EQ(fstat(folder, &status), 0);
    EXPECT_EQ(DecideBarrier(folder, status.st_dev), filesystem.kind);
    close(folder);
}

const Filesystem filesystems[] = {
    {"Tmpfs", "tmpfs", nullptr, "size=1m", BarrierKind::None},
    {"Ramfs", "ramfs", nullptr, "", BarrierKind::None},
    {"Ext4WithJournal", "ext4", "mkfs.ext4 -q -F", "rw", BarrierKind::WriteOut},
    {"Ext4WithoutJournal", "ext4", "mkfs.ext4 -q -F -O ^has_journal", "rw", BarrierKind::FlushAndLink},
    {"Ext4WithoutCacheFlushes", "ext4", "mkfs.ext4 -q -F", "nobarrier", BarrierKind::Flush},
    {"Ext4WritingDataBack", "ext4", "mkfs.ext4 -q -F", "data=writeback", BarrierKind::Flush},
    {"Ext4JournallingData", "ext4", "mkfs.ext4 -q -F", "data=journal", BarrierKind::Flush},
    {"Xfs", "xfs", "mkfs.xfs -q -f", "rw", BarrierKind::Flush},
    {"Btrfs", "btrfs", "mkfs.btrfs -q -f", "ssd", BarrierKind::Flush},
};

// Without a journal the named file is flushed again, and info/ with it,
// before the move: a failure of either leaves the item where it was and no
// info file. Where nothing survives a power cut no flush is made at all, so
// a flush planned to fail is never reached.
struct BarrierInUse {
    const char* title;
    Filesystem filesystem;
    SystemCall call;
    int nth;
    bool moved;
};

void PrintTo(const BarrierInUse& row, std::ostream* out)
{
    *out << row.title;
}

const BarrierInUse inUse[] = {
    {"NoJournalFileFlushFails", {"", "ext4", "mkfs.ext4 -q -F -O ^has_journal", "rw", BarrierKind::FlushAndLink},
     SystemCall::Fsync, 1, false},
    {"NoJournalFolderFlushFails", {"", "ext4", "mkfs.ext4 -q -F -O ^has_journal", "rw", BarrierKind::FlushAndLink},
     SystemCall::Fsync, 2, false},
    {"NoJournalRedirtyFails", {"", "ext4", "mkfs.ext4 -q -F -O ^has_journal", "rw", BarrierKind::FlushAndLink},
     SystemCall::Fchmod, 2, false},
    {"TmpfsNeedsNoFlush", {"", "tmpfs", nullptr, "size=4m,mode=0755", BarrierKind::None}, SystemCall::Fdatasync, 1,
     true},
    {"TmpfsNeedsNoWriteOut", {"", "tmpfs", nullptr, "size=4m,mode=0755", BarrierKind::None},
     SystemCall::SyncFileRange, 1, true},
    {"RamfsNeedsNoFlush", {"", "ramfs", nullptr, "mode=0755", BarrierKind::None}, SystemCall::Fdatasync, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Filesystems, BarrierTest, ::testing::ValuesIn(filesystems),
                         [](const auto& row) { return std::string(row.param.title); });


class BarrierUseTest : public LoopDisk, public ::testing::WithParamInterface<BarrierInUse> {};

TEST_P(BarrierUseTest, FlushesWhatTheFilesystemNeedsAndNoMore)
{
    const BarrierInUse& use = GetParam();
    if (use.filesystem.mkfs == nullptr) {
        ASSERT_EQ(mount(use.filesystem.type, disk_.c_str(), use.filesystem.type, 0, use.filesystem.options), 0);
        mounted_ = true;
    } else if (std::string reason = MountImage(use.filesystem); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    std::string item = disk_ + "/item";
    std::string trash = disk_ + "/.Trash-" + std::to_string(getuid());
    MakeFile(item, "keep me");
    FailSystemCall(use.call, use.nth, EIO);
    DWORD result = Recycle(item);
    if (use.moved) {
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(SystemCallFailurePending(use.call));
        EXPECT_EQ(ReadFile(trash + "/files/item"), "keep me");
    } else {
        EXPECT_EQ(result, static_cast<DWORD>(EIO));
        EXPECT_EQ(ReadFile(item), "keep me");
        EXPECT_EQ(List(trash + "/info"), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Filesystems, BarrierUseTest, ::testing::ValuesIn(inUse),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace
