#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/linux/FolderPath.h"
#include "platform/linux/SystemCalls.h"
#include "tests/linux/TempHome.h"

namespace {

class FolderPathTest : public TempHome {};

// A held folder is named where it is now, not where it was opened: so is
// it without /proc, where the path is found by a climb.
TEST_F(FolderPathTest, NamesAHeldFolderWhereItIsNow)
{
    ASSERT_EQ(mkdir(Work("old").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Work("old/deep").c_str(), 0755), 0);
    int fd = open(Work("old/deep").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(rename(Work("old").c_str(), Work("new").c_str()), 0);
    for (int noProc : {0, ENOENT, EACCES}) {
        if (noProc != 0)
            FailSystemCall(SystemCall::Readlinkat, 1, noProc);
        std::string path;
        EXPECT_EQ(FolderPathOf(fd, &path), 0) << noProc;
        EXPECT_EQ(path, Work("new/deep")) << noProc;
    }
    int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    FailSystemCall(SystemCall::Readlinkat, 1, ENOENT);
    std::string path;
    EXPECT_EQ(FolderPathOf(root, &path), 0);
    EXPECT_EQ(path, "/");
    close(root);
    close(fd);
}

// A climb that cannot list a folder on the way fails, rather than naming
// some other place.
TEST_F(FolderPathTest, FailsWhereTheClimbCannotGoOn)
{
    ASSERT_EQ(mkdir(Work("a").c_str(), 0755), 0);
    int fd = open(Work("a").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (SystemCall call : {SystemCall::Openat, SystemCall::Opendir, SystemCall::Readdir}) {
        FailSystemCall(SystemCall::Readlinkat, 1, ENOENT);
        FailSystemCall(call, 1, EIO);
        std::string path;
        EXPECT_EQ(FolderPathOf(fd, &path), EIO) << static_cast<int>(call);
        ClearSystemCallFailures();
    }
    close(fd);
}

}  // namespace
