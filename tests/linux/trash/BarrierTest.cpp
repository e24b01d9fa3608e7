#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Barrier.h"
#include "tests/linux/trash/LoopDisk.h"

namespace {

// Each filesystem's row gives the decision it must get: the cheap
// write-out only where a journal with cache flushes orders it, the second
// flush once named where ext4 has no journal, nothing where nothing
// survives a power cut.
class BarrierTest : public LoopDisk, public ::testing::WithParamInterface<Filesystem> {};

TEST_P(BarrierTest, IsChosenByWhatTheFilesystemKeepsAndOrders)
{
    const Filesystem& filesystem = GetParam();
    if (std::string reason = Mount(filesystem); !reason.empty())
        GTEST_SKIP() << reason;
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
    {"Xfs", "xfs", "mkfs.xfs -q -f", "rw", BarrierKind::WriteOut},
    {"Btrfs", "btrfs", "mkfs.btrfs -q -f", "ssd", BarrierKind::InlineWriteOut},
    {"BtrfsWithoutCacheFlushes", "btrfs", "mkfs.btrfs -q -f", "nobarrier", BarrierKind::Flush},
    {"BtrfsCompressing", "btrfs", "mkfs.btrfs -q -f", "compress=zstd", BarrierKind::Flush},
    {"BtrfsWithItsOwnInlineLimit", "btrfs", "mkfs.btrfs -q -f", "max_inline=0", BarrierKind::Flush},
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
    // Folders above the item, each 200 "%" long: its Path= line, each "%"
    // written as "%25", is then too long for btrfs to keep in the metadata.
    int deep = 0;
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
    {"BtrfsSmallFileNeedsNoFlush", {"", "btrfs", "mkfs.btrfs -q -f", "ssd", BarrierKind::InlineWriteOut},
     SystemCall::Fdatasync, 1, true},
    {"BtrfsSmallFileWriteOutFails", {"", "btrfs", "mkfs.btrfs -q -f", "ssd", BarrierKind::InlineWriteOut},
     SystemCall::SyncFileRange, 1, false},
    {"BtrfsLargeFileFlushFails", {"", "btrfs", "mkfs.btrfs -q -f", "ssd", BarrierKind::InlineWriteOut},
     SystemCall::Fdatasync, 1, false, 4},
};

INSTANTIATE_TEST_SUITE_P(Filesystems, BarrierTest, ::testing::ValuesIn(filesystems),
                         [](const auto& row) { return std::string(row.param.title); });


class BarrierUseTest : public LoopDisk, public ::testing::WithParamInterface<BarrierInUse> {};

TEST_P(BarrierUseTest, FlushesWhatTheFilesystemNeedsAndNoMore)
{
    const BarrierInUse& use = GetParam();
    if (std::string reason = Mount(use.filesystem); !reason.empty())
        GTEST_SKIP() << reason;
    std::string folder = disk_;
    for (int level = 0; level < use.deep; ++level) {
        folder += "/" + std::string(200, '%');
        mkdir(folder.c_str(), 0755);
    }
    std::string item = folder + "/item";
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
