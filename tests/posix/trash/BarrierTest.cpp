#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/trash/Barrier.h"
#include "tests/posix/TempHome.h"
#include "tests/posix/trash/PrivateMounts.h"

namespace {

// A filesystem to decide the barrier for, and the decision it must get:
// the cheap write-out only where a journal with cache flushes orders it.
struct Filesystem {
    const char* title;
    const char* mkfs;  // null for a tmpfs
    const char* options;
    bool writeOutIsDurable;
};

void PrintTo(const Filesystem& filesystem, std::ostream* out)
{
    *out << filesystem.title;
}

class BarrierTest : public TempHome, public ::testing::WithParamInterface<Filesystem> {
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
        if (std::system("command -v mkfs.ext4 >/dev/null") != 0)
            return "needs mkfs.ext4 (e2fsprogs)";
        std::string image = root_ + "/disk.img";
        std::string make = "truncate -s 32M " + image + " && " + filesystem.mkfs + " " + image + " >/dev/null";
        if (std::system(make.c_str()) != 0)
            return "cannot make the image: " + make;
        std::string mount = "mount -t ext4 -o loop," + std::string(filesystem.options) + " " + image + " " + disk_ +
                            " 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            return "cannot loop-mount an ext4 image here";
        mounted_ = true;
        return "";
    }

    std::string disk_;
    bool mounted_ = false;
};

TEST_P(BarrierTest, WaitsForTheWriteOutOnlyWhereTheJournalOrdersIt)
{
    const Filesystem& filesystem = GetParam();
    if (filesystem.mkfs == nullptr) {
        ASSERT_EQ(mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=1m"), 0);
        mounted_ = true;
    } else if (std::string reason = MountImage(filesystem); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    int folder = open(disk_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct stat status;
    ASSERT_EQ(fstat(folder, &status), 0);
    EXPECT_EQ(JournalOrdersWriteOut(folder, status.st_dev), filesystem.writeOutIsDurable);
    close(folder);
}

const Filesystem filesystems[] = {
    {"Tmpfs", nullptr, "", false},
    {"Ext4WithJournal", "mkfs.ext4 -q -F", "rw", true},
    {"Ext4WithoutJournal", "mkfs.ext4 -q -F -O ^has_journal", "rw", false},
    {"Ext4WithoutCacheFlushes", "mkfs.ext4 -q -F", "nobarrier", false},
    {"Ext4WritingDataBack", "mkfs.ext4 -q -F", "data=writeback", false},
    {"Ext4JournallingData", "mkfs.ext4 -q -F", "data=journal", false},
};

INSTANTIATE_TEST_SUITE_P(Filesystems, BarrierTest, ::testing::ValuesIn(filesystems),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace
