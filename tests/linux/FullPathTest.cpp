/*
 * Resolves names through GetFullPathNameA against a real folder tree and compares the path, size
 * or error that comes back. The fixture builds the tree in the current directory, and Resolve
 * folds the call's two outcomes into one string, so that a single table can hold both paths and
 * failures. The size test calls the service directly because it needs the buffer and the file
 * part.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Platform.h"
#include "platform/linux/SystemCalls.h"
#include "tests/linux/TempHome.h"

namespace {

class FullPathTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        mkdir(Work("dir").c_str(), 0700);
        mkdir(Work("dir/inner").c_str(), 0700);
        MakeFile(Work("file"));
        symlink("dir/inner", Work("link").c_str());
    }

    // The resolved path, or "error N" for a failure.
    static std::string Resolve(const char* name)
    {
        char buffer[512];
        LPSTR filePart = nullptr;
        DWORD length = GetFullPathNameA(name, 510, buffer, &filePart);
        if (length == 0)
            return "error " + std::to_string(GetLastError());
        return std::string(buffer, length);
    }
};

TEST_F(FullPathTest, ResolvesAsTheKernelWouldWithoutFollowingTheLastLink)
{
    struct Case {
        const char* name;
        std::string expected;
    };
    // A trailing slash is dropped after a folder or a link to one, but kept after a plain file, so
    // that a later lookup fails. The link leads to dir/inner, so "link/.." is dir and "link/../x"
    // becomes dir/x.
    const Case cases[] = {
        {"file", Work("file")},
        {"./dir/../file", Work("file")},
        {"link/../x", Work("dir/x")},  // ".." of the link's target, not of the link
        {"link", Work("link")},
        {"link/", Work("link")},
        {"dir/", Work("dir")},
        {"dir//", Work("dir")},
        {"file/", Work("file") + "/"},  // names nothing, so nothing is found
        {"missing/deeper/x", Work("missing/deeper/x")},
        {".", Work()},
        {"dir/inner/..", Work("dir")},
        {"", "error " + std::to_string(ENOENT)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.name), c.expected) << "name: \"" << c.name << "\"";
}

TEST_F(FullPathTest, ResolvesAgainstTheCurrentDirectoryOfTheCall)
{
    ASSERT_EQ(chdir("dir"), 0);
    EXPECT_EQ(Resolve("file"), Work("dir/file"));
}

TEST_F(FullPathTest, GivesTheSizeNeededWhenThePathDoesNotFit)
{
    char buffer[512] = "untouched";
    LPSTR filePart = nullptr;
    // The size asked for counts the terminating NUL, while the length returned on success does
    // not, hence needed - 1 below.
    DWORD needed = GetFullPathNameA("file", 16, buffer, &filePart);
    EXPECT_EQ(needed, Work("file").size() + 1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(GetFullPathNameA("file", needed, buffer, &filePart), needed - 1);
    EXPECT_EQ(std::string(buffer), Work("file"));
    EXPECT_STREQ(filePart, "file");
}

TEST_F(FullPathTest, ReportsAFailureToResolveTheDirectory)
{
    // A name with a folder part is expected to fail at realpath, a bare name at getcwd.
    FailSystemCall(SystemCall::Realpath, 1, EACCES);
    EXPECT_EQ(Resolve("dir/file"), "error " + std::to_string(EACCES));
    FailSystemCall(SystemCall::Getcwd, 1, ENOMEM);
    EXPECT_EQ(Resolve("file"), "error " + std::to_string(ENOMEM));
}

}  // namespace
