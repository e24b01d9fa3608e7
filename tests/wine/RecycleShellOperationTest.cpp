/*
 * Sends the same delete request, with undo allowed, through two functions: the shell's own
 * SHFileOperationA and RecycleShellOperation, which a macro puts in its place. The first must
 * return 0 with the file gone, the second must fail with the file still there. SetUp makes the
 * folder that both tests write into.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Platform.h"

namespace {

// Runs with an XDG_DATA_HOME whose parent does not exist, so that Wine's
// shell can make no trash there, and without a display, so that it cannot
// ask anyone whether to erase instead.
class UnrecyclableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("BINLO_TEST_HOME");
        ASSERT_NE(home, nullptr);
        // Wine maps Z: to the Unix root by default, so /tmp/h becomes Z:\tmp\h.
        home_ = "Z:" + std::string(home);
        for (char& c : home_)
            c = c == '/' ? '\\' : c;
        CreateDirectoryA(home_.c_str(), nullptr);
    }

    static void WriteFile(const std::string& path, const char* text)
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        ::WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
        CloseHandle(file);
    }

    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The request keeps a pointer into list, so the caller's string must outlive it.
    static SHFILEOPSTRUCTA Request(const std::string& list)
    {
        SHFILEOPSTRUCTA request{};
        request.wFunc = FO_DELETE;
        request.pFrom = list.c_str();
        request.fFlags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO;
        return request;
    }

    std::string home_;
};

TEST_F(UnrecyclableTest, TheShellAloneErasesWhatItCannotRecycleAndReportsSuccess)
{
    std::string item = home_ + "\\erased.txt";
    WriteFile(item, "gone for good");
    // pFrom is a list of null-ended names, closed by one more null.
    std::string list = item + std::string(2, '\0');
    SHFILEOPSTRUCTA request = Request(list);
#undef SHFileOperationA
    EXPECT_EQ(SHFileOperationA(&request), 0);
// The next test needs the macro back to reach RecycleShellOperation.
#define SHFileOperationA RecycleShellOperation
    EXPECT_FALSE(Exists(item));
}

TEST_F(UnrecyclableTest, OurRequestKeepsTheItemAndFails)
{
    std::string item = home_ + "\\kept.txt";
    WriteFile(item, "keep me");
    std::string list = item + std::string(2, '\0');
    SHFILEOPSTRUCTA request = Request(list);
    // Cleared so that an error left by earlier calls cannot pass for this one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_NE(SHFileOperationA(&request), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(Exists(item));
}

}  // namespace
