#include <dirent.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/UpcomingNames.h"
#include "platform/linux/trash/PreparingThreads.h"
#include "tests/linux/trash/LoopDisk.h"

namespace {

constexpr int Items = 6;

// The filesystems whose barriers the window overlaps, one of each kind, and
// tmpfs, which has none, where the files are still made beside the turns.
const Filesystem filesystems[] = {
    {"Ext4WithJournal", "ext4", "mkfs.ext4 -q -F", "rw", BarrierKind::WriteOut},
    {"Xfs", "xfs", "mkfs.xfs -q -f", "rw", BarrierKind::WriteOut},
    {"Ext4WritingDataBack", "ext4", "mkfs.ext4 -q -F", "data=writeback", BarrierKind::Flush},
    {"Ext4WithoutJournal", "ext4", "mkfs.ext4 -q -F -O ^has_journal", "rw", BarrierKind::FlushAndLink},
    {"Btrfs", "btrfs", "mkfs.btrfs -q -f", "ssd", BarrierKind::InlineWriteOut},
    {"Tmpfs", "tmpfs", nullptr, "", BarrierKind::None},
};

// Items n0 to n5 in w/ on the disk, named on the command line, trashed one
// after another into the disk's own trash, which the first of them makes.
// Files are prepared from the third turn on, for the fourth item and after.
class Window : public LoopDisk {
protected:
    void MountAndMakeItems(const Filesystem& filesystem)
    {
        if (std::string reason = Mount(filesystem); !reason.empty())
            GTEST_SKIP() << reason;
        mkdir((disk_ + "/w").c_str(), 0755);
        trash_ = disk_ + "/.Trash-" + std::to_string(getuid());
        // Names that begin with "/" are options: the items are named
        // relative to their folder, as users name them.
        ASSERT_EQ(chdir((disk_ + "/w").c_str()), 0);
        for (int item = 0; item < Items; ++item) {
            names_.push_back("n" + std::to_string(item));
            MakeFile(Item(item), names_.back());
        }
        argv_ = {const_cast<char*>("binlo")};
        for (std::string& name : names_)
            argv_.push_back(name.data());
        RecordUpcomingNames(static_cast<int>(argv_.size()), argv_.data());
    }

    std::string Item(int item) const { return disk_ + "/w/n" + std::to_string(item); }

    // Unnamed files in the trash's info/, as the kernel shows them open,
    // once the preparing thread has done what it was handed.
    int PreparedFiles() const
    {
        AwaitAllPreparing();
        std::string prefix = trash_ + "/info/#";
        int count = 0;
        DIR* listing = opendir("/proc/self/fd");
        while (dirent* entry = readdir(listing)) {
            char target[4096];
            std::string link = std::string("/proc/self/fd/") + entry->d_name;
            ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
            if (size > 0 && std::string(target, static_cast<size_t>(size)).compare(0, prefix.size(), prefix) == 0)
                ++count;
        }
        closedir(listing);
        return count;
    }

    // Every info file names one trashed item, which holds what it held.
    std::set<std::string> TrashedPaths() const
    {
        std::set<std::string> paths;
        for (const std::string& info : List(trash_ + "/info")) {
            std::string text = ReadFile(trash_ + "/info/" + info);
            size_t start = text.find("Path=") + 5;
            std::string path = text.substr(start, text.find('\n', start) - start);
            std::string name = info.substr(0, info.size() - std::string(".trashinfo").size());
            EXPECT_EQ(ReadFile(trash_ + "/files/" + name), path.substr(path.rfind('/') + 1)) << info;
            paths.insert(path);
        }
        return paths;
    }

    std::set<std::string> Expected(int count) const
    {
        std::set<std::string> paths;
        for (int item = 0; item < count; ++item)
            paths.insert("w/n" + std::to_string(item));
        return paths;
    }

    std::string trash_;
    std::vector<std::string> names_;
    std::vector<char*> argv_;
};

class WindowTest : public Window, public ::testing::WithParamInterface<Filesystem> {};

// Nothing is named before its turn: while three files are prepared, info/
// holds only the items whose turn has come.
TEST_P(WindowTest, PreparesAheadAndNamesNothingBeforeItsTurn)
{
    ASSERT_NO_FATAL_FAILURE(MountAndMakeItems(GetParam()));
    for (int item = 0; item < 3; ++item)
        ASSERT_EQ(Recycle(Item(item)), 0u) << item;
    EXPECT_EQ(PreparedFiles(), 3);
    EXPECT_EQ(TrashedPaths(), Expected(3));
    for (int item = 3; item < Items; ++item)
        ASSERT_EQ(Recycle(Item(item)), 0u) << item;
    EXPECT_EQ(PreparedFiles(), 0);
    EXPECT_EQ(TrashedPaths(), Expected(Items));
}

// An item's outcome follows its own look: one gone before its turn is not
// found, and the file prepared for it is never named.
TEST_P(WindowTest, AnItemGoneBeforeItsTurnLeavesNoInfoFile)
{
    ASSERT_NO_FATAL_FAILURE(MountAndMakeItems(GetParam()));
    for (int item = 0; item < 3; ++item)
        ASSERT_EQ(Recycle(Item(item)), 0u) << item;
    ASSERT_EQ(unlink(Item(3).c_str()), 0);
    EXPECT_NE(Recycle(Item(3)), 0u);
    for (int item = 4; item < Items; ++item)
        ASSERT_EQ(Recycle(Item(item)), 0u) << item;
    std::set<std::string> expected = Expected(Items);
    expected.erase("w/n3");
    EXPECT_EQ(TrashedPaths(), expected);
    EXPECT_EQ(PreparedFiles(), 0);
}

// An item whose folder became a mount of its own after its file was
// prepared goes to that mount's trash, and the prepared file is dropped.
TEST_P(WindowTest, AnItemRoutedElsewhereIsHandledDirectly)
{
    ASSERT_NO_FATAL_FAILURE(MountAndMakeItems(GetParam()));
    for (int item = 0; item < 3; ++item)
        ASSERT_EQ(Recycle(Item(item)), 0u) << item;
    std::string folder = disk_ + "/w";
    ASSERT_EQ(mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0);
    EXPECT_EQ(Recycle(Item(3)), 0u);
    std::string other = folder + "/.Trash-" + std::to_string(getuid());
    EXPECT_EQ(List(other + "/info"), std::vector<std::string>{"n3.trashinfo"});
    EXPECT_NE(ReadFile(other + "/info/n3.trashinfo").find("\nPath=n3\n"), std::string::npos);
    EXPECT_EQ(TrashedPaths(), Expected(3));
    umount2(folder.c_str(), MNT_DETACH);
}

// A prepared file is named only after the turn's look at files/: a name
// seen taken there is never given to an info file, not even for the moment
// before the rename finds it taken, when a failed unlink would leave the
// stray with our item's history.
TEST_P(WindowTest, NamesNoInfoFileForANameSeenTakenInFiles)
{
    ASSERT_NO_FATAL_FAILURE(MountAndMakeItems(GetParam()));
    ASSERT_EQ(Recycle(Item(0)), 0u);
    MakeFile(trash_ + "/files/n4", "stray");
    for (int item = 1; item < Items; ++item) {
        if (item == 4)
            FailSystemCall(SystemCall::Unlinkat, 1, EIO);
        ASSERT_EQ(Recycle(Item(item)), 0u) << item;
    }
    ClearSystemCallFailures();
    EXPECT_FALSE(std::filesystem::exists(trash_ + "/info/n4.trashinfo"));
    EXPECT_EQ(ReadFile(trash_ + "/files/n4"), "stray");
    EXPECT_EQ(List(trash_ + "/info").size(), static_cast<size_t>(Items));
}

// Each prepared file holds a descriptor: the limit on them bounds the
// window, and every item is still trashed.
TEST_P(WindowTest, TheDescriptorLimitBoundsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(MountAndMakeItems(GetParam()));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = 64 + 2 * 2;  // room for two beside the reserve
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(Recycle(Item(item)), 0u) << item;
    int prepared = PreparedFiles();
    for (int item = 3; item < Items; ++item)
        EXPECT_EQ(Recycle(Item(item)), 0u) << item;
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(TrashedPaths(), Expected(Items));
}

INSTANTIATE_TEST_SUITE_P(Filesystems, WindowTest, ::testing::ValuesIn(filesystems),
                         [](const auto& row) { return std::string(row.param.title); });

// A fault in preparing, in waiting or in naming a prepared file drops it,
// and its item is handled directly: every item is trashed once, with one
// complete info file. The turn is the item whose turn the fault is planned
// before: files are prepared at the third (2), used from the fourth (3).
// Where a call is made at all: on any filesystem, only where there is a
// barrier to start, or only where the barrier is a write-out.
enum class Meets { Anywhere, WithABarrier, WithAWriteOut };

struct Fault {
    const char* title;
    SystemCall call;
    int nth;
    int error;
    int turn;
    Meets meets;
    bool withoutRing = false;  // io_uring refused, so that the write-out is waited for apart
};

void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.title;
}

const Fault faults[] = {
    {"CannotOpen", SystemCall::Openat, 1, EIO, 2, Meets::Anywhere},
    {"CannotSetMode", SystemCall::Fchmod, 1, EPERM, 2, Meets::Anywhere},
    {"CannotWrite", SystemCall::Write, 1, ENOSPC, 2, Meets::Anywhere},
    {"RingRefused", SystemCall::IoUringQueueInit, 1, ENOSYS, 2, Meets::WithABarrier},
    {"SubmitRefused", SystemCall::IoUringSubmit, 1, EAGAIN, 2, Meets::WithABarrier},
    {"WaitForTheRingFails", SystemCall::IoUringWaitCqe, 1, EIO, 3, Meets::WithABarrier},
    {"WaitForTheWriteOutFails", SystemCall::SyncFileRange, 1, EIO, 3, Meets::WithAWriteOut, true},
    {"LinkRefused", SystemCall::Linkat, 1, EACCES, 3, Meets::Anywhere},
    {"NameTakenAtLink", SystemCall::Linkat, 1, EEXIST, 3, Meets::Anywhere},
};

// The files are prepared on the test's own thread, so that each planned
// failure meets the call it is planned for and no call of the turns.
class WindowFaultTest : public Window, public ::testing::WithParamInterface<std::tuple<Filesystem, Fault>> {
protected:
    void SetUp() override
    {
        Window::SetUp();
        PrepareOnCallersThread(true);
    }
    void TearDown() override
    {
        PrepareOnCallersThread(false);
        Window::TearDown();
    }
};

bool CanMeet(const Filesystem& filesystem, Meets meets)
{
    switch (meets) {
    case Meets::Anywhere:
        return true;
    case Meets::WithABarrier:
        return filesystem.kind != BarrierKind::None;
    case Meets::WithAWriteOut:
        return filesystem.kind == BarrierKind::WriteOut || filesystem.kind == BarrierKind::InlineWriteOut;
    }
    return false;
}

// A fault of the ring exists only where there is a barrier to start, and
// one of the write-out wait only where the barrier is one.
std::vector<std::tuple<Filesystem, Fault>> FaultsEachFilesystemCanMeet()
{
    std::vector<std::tuple<Filesystem, Fault>> rows;
    for (const Filesystem& filesystem : filesystems) {
        for (const Fault& fault : faults) {
            if (CanMeet(filesystem, fault.meets))
                rows.emplace_back(filesystem, fault);
        }
    }
    return rows;
}

TEST_P(WindowFaultTest, DropsThePreparedFileAndHandlesTheItemDirectly)
{
    const auto& [filesystem, fault] = GetParam();
    ASSERT_NO_FATAL_FAILURE(MountAndMakeItems(filesystem));
    if (fault.withoutRing)
        FailSystemCall(SystemCall::IoUringQueueInit, 1, ENOSYS);
    for (int item = 0; item < Items; ++item) {
        if (item == fault.turn)
            FailSystemCall(fault.call, fault.nth, fault.error);
        EXPECT_EQ(Recycle(Item(item)), 0u) << item;
    }
    EXPECT_FALSE(SystemCallFailurePending(fault.call));
    EXPECT_EQ(TrashedPaths(), Expected(Items));
    EXPECT_EQ(List(trash_ + "/files").size(), static_cast<size_t>(Items));
    EXPECT_EQ(PreparedFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFaultTest, ::testing::ValuesIn(FaultsEachFilesystemCanMeet()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).title) + std::get<1>(row.param).title;
                         });

}  // namespace
