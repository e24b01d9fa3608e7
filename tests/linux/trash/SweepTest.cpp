// Every system call of the trash code, failed at each of its calls in turn,
// from a trash that does not exist yet, one that does, and one where the
// item's name is already taken: whatever fails, the item is where it was or
// in the trash with its info file, and the outcome says which.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Trash.h"
#include "tests/linux/TempHome.h"
#include "tests/linux/trash/PrivateMounts.h"

namespace {

enum class Start { ColdTrash, WarmTrash, TakenName };

const char* const startNames[] = {"cold trash", "warm trash", "taken name"};

// Far more calls of one kind than trashing one item makes.
constexpr int MostCalls = 200;

class SweepTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        place_ = work_;
        trash_ = Trash();
    }

    void TearDown() override
    {
        if (!disk_.empty())
            umount2(disk_.c_str(), MNT_DETACH);
        TempHome::TearDown();
    }

    // The item on a filesystem of its own, so that it goes to that one's trash.
    void UseOwnFilesystem()
    {
        std::string reason = EnterPrivateMounts();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        disk_ = root_ + "/disk";
        mkdir(disk_.c_str(), 0755);
        ASSERT_EQ(mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=1m,mode=0755"), 0) << std::strerror(errno);
        place_ = disk_;
        trash_ = disk_ + "/.Trash-" + std::to_string(getuid());
    }

    std::string In(const std::string& name) const { return place_ + "/" + name; }
    std::string InTrash(const std::string& name) const { return trash_ + "/" + name; }

    // Each call the sweep covers must be reached, so that none drops out of
    // it unnoticed when the code changes.
    void Sweep()
    {
        for (int call = 0; call < static_cast<int>(SystemCall::Count); ++call) {
            bool reached = false;
            for (Start start : {Start::ColdTrash, Start::WarmTrash, Start::TakenName}) {
                for (int error : {EIO, EEXIST, ENOENT})
                    reached |= SweepOne(static_cast<SystemCall>(call), start, error);
            }
            EXPECT_TRUE(reached || !IsMadeOnEveryFilesystem(static_cast<SystemCall>(call)))
                << "call " << call << " was never reached";
        }
    }

    // The calls that trashing one item makes wherever its trash is. The
    // others are swept where they are made: the barriers' on the
    // filesystems that need them, the unlink of an info file only after a
    // failure, the listing of a folder for wildcards and folders without
    // /proc, the window's ring for names still to come.
    static bool IsMadeOnEveryFilesystem(SystemCall call)
    {
        for (SystemCall made : {SystemCall::Fstatat, SystemCall::Fstat, SystemCall::Open, SystemCall::Openat,
                                SystemCall::Write, SystemCall::Close, SystemCall::Renameat2, SystemCall::Mkdirat,
                                SystemCall::Read, SystemCall::Statx, SystemCall::Linkat, SystemCall::Fchmod,
                                SystemCall::Fstatfs, SystemCall::Fgetxattr, SystemCall::Readlinkat}) {
            if (call == made)
                return true;
        }
        return false;
    }

    // True when the call's first occurrence was reached.
    bool SweepOne(SystemCall call, Start start, int error)
    {
        bool first = false;
        for (int nth = 1; nth <= MostCalls; ++nth) {
            SCOPED_TRACE("call " + std::to_string(static_cast<int>(call)) + ", " +
                         startNames[static_cast<int>(start)] + ", call number " + std::to_string(nth) +
                         " failing with " + std::to_string(error));
            Prepare(start);
            FailSystemCall(call, nth, error);
            DWORD result = Recycle(In("item"));
            bool reached = !SystemCallFailurePending(call);
            first |= reached;
            ClearSystemCallFailures();
            ExpectAccountedFor(start, result);
            if (!reached || HasFailure())
                break;
        }
        return first;
    }

    void Prepare(Start start)
    {
        ClearSystemCallFailures();
        ForgetTrashesAndMounts();
        std::filesystem::remove_all(home_ + "/.local");
        std::filesystem::remove_all(trash_);
        if (start != Start::ColdTrash) {
            std::string earlier = In(start == Start::TakenName ? "item" : "other");
            MakeFile(earlier, "earlier");
            ASSERT_EQ(Recycle(earlier), 0u);
            ForgetTrashesAndMounts();
        }
        MakeFile(In("item"), "precious");
    }

    // The item is in exactly one place, every info file has its entry, and
    // what was in the trash before is still there.
    void ExpectAccountedFor(Start start, DWORD result)
    {
        int inTrash = 0;
        for (const std::string& name : List(InTrash("files"))) {
            if (ReadFile(InTrash("files/" + name)) != "precious")
                continue;
            ++inTrash;
            EXPECT_TRUE(Exists(InTrash("info/" + name + ".trashinfo"))) << "no info file for " << name;
        }
        bool inPlace = ReadFile(In("item")) == "precious";
        EXPECT_EQ(inPlace + inTrash, 1) << "in place " << inPlace << ", in the trash " << inTrash;
        EXPECT_EQ(result == 0, inTrash == 1) << "result " << result;
        for (const std::string& info : List(InTrash("info"))) {
            std::string entry = info.substr(0, info.size() - std::string(".trashinfo").size());
            EXPECT_TRUE(Exists(InTrash("files/" + entry))) << "orphan info file " << info;
        }
        EXPECT_EQ(List(InTrash("files")).size(), List(InTrash("info")).size());
        if (start != Start::ColdTrash) {
            EXPECT_EQ(List(InTrash("files")).size(), static_cast<size_t>(1 + inTrash));
        }
    }

    std::string place_;
    std::string trash_;
    std::string disk_;
};

TEST_F(SweepTest, InTheHomeTrash)
{
    Sweep();
}

TEST_F(SweepTest, InTheTrashOfAnotherFilesystem)
{
    UseOwnFilesystem();
    if (IsSkipped() || HasFatalFailure())
        return;
    Sweep();
}

}  // namespace
