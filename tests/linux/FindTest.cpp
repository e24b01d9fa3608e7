#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "platform/Platform.h"
#include "platform/linux/Look.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Trash.h"
#include "tests/linux/TempHome.h"

namespace {

class FindTest : public TempHome {
protected:
    static bool Finds(const std::string& path)
    {
        WIN32_FIND_DATAA findData;
        HANDLE search = FindFirstFileA(path.c_str(), &findData);
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return true;
    }
};

TEST_F(FindTest, FindsWhatLstatFinds)
{
    MakeFile(Work("a.txt"));
    MakeFile(Work(".hidden"));
    MakeFile(Work("lit*ral"));
    mkdir(Work("folder").c_str(), 0700);
    symlink("nowhere", Work("dangling").c_str());
    mkfifo(Work("fifo").c_str(), 0600);
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"a.txt", true},    {"folder", true}, {"dangling", true}, {"fifo", true},
        {"missing", false}, {"a.txt/", false}, {"*.txt", true},   {"?.txt", true},
        {"*.log", false},   {"h*", false},    {".h*", true},      {"lit*ral", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finds(Work(c.name)), c.found) << c.name;
}

// The listing is read for the first match only, and a failed read is a
// failed search, not an empty one.
TEST_F(FindTest, ReportsAListingThatCannotBeRead)
{
    MakeFile(Work("a.txt"));
    struct Case {
        SystemCall call;
        int error;
    };
    for (Case c : {Case{SystemCall::Opendir, EACCES}, Case{SystemCall::Readdir, EIO}}) {
        FailSystemCall(c.call, 1, c.error);
        EXPECT_FALSE(Finds(Work("*.txt")));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
        ClearSystemCallFailures();
    }
    EXPECT_TRUE(Finds(Work("*.txt")));
}

// The move is asked about the same names as the existence test.
class NamedItemsTest : public FindTest {};

TEST_F(NamedItemsTest, AnEntryOfThatVeryNameIsMovedAlone)
{
    MakeFile(Work("lit*ral"));
    MakeFile(Work("litXral"));
    ASSERT_TRUE(Finds(Work("lit*ral")));
    ASSERT_EQ(Recycle(Work("lit*ral")), 0u);
    EXPECT_EQ(List(Trash("files")), std::vector<std::string>{"lit*ral"});
    EXPECT_TRUE(Exists(Work("litXral")));
}

// The move acts on what the existence test found for the same name: a
// literal entry renamed away in between fails the move, and the entries its
// wildcard would match, which the user never named, stay.
TEST_F(NamedItemsTest, TheMoveActsOnWhatTheExistenceTestFound)
{
    MakeFile(Work("apple"));
    MakeFile(Work("avocado"));
    MakeFile(Work("a*"));
    ASSERT_TRUE(Finds(Work("a*")));
    ASSERT_EQ(std::rename(Work("a*").c_str(), Work("elsewhere").c_str()), 0);
    EXPECT_EQ(Recycle(Work("a*")), static_cast<DWORD>(ENOENT));
    EXPECT_TRUE(Exists(Work("apple")));
    EXPECT_TRUE(Exists(Work("avocado")));
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{});
}

// The answer is kept for the next move of that name only: a move of
// another name, or a second move, looks again.
TEST_F(NamedItemsTest, AMoveWithoutAnExistenceTestOfItsOwnLooksAgain)
{
    MakeFile(Work("a*"));
    MakeFile(Work("apple"));
    MakeFile(Work("banana"));
    ASSERT_TRUE(Finds(Work("a*")));
    ASSERT_EQ(Recycle(Work("b*")), 0u);
    EXPECT_EQ(List(Trash("files")), std::vector<std::string>{"banana"});

    ASSERT_TRUE(Finds(Work("a*")));
    ASSERT_EQ(Recycle(Work("a*")), 0u);
    ASSERT_EQ(Recycle(Work("a*")), 0u);
    EXPECT_EQ(List(Trash("files")), (std::vector<std::string>{"a*", "apple", "banana"}));
}

// The existence test leaves its lstat for the move of the same entry, and
// for that move only. Here it is the lstat of the current folder, which is
// then renamed away (the process still in it) and replaced by a plain file:
// a status that served anything but its own move would refuse that file as
// the busy current folder.
TEST_F(NamedItemsTest, TheExistenceTestsStatusServesItsOwnMoveOnly)
{
    const std::string moved = root_ + "/work.moved";
    const std::string plain = root_ + "/plain";
    const std::string elsewhere = root_ + "/elsewhere";
    const struct {
        const char* title;
        std::function<DWORD()> move;
    } rows[] = {
        {"a later look", [&] {
             char full[MAX_PATH];
             GetFullPathNameA(work_.c_str(), sizeof full, full, nullptr);
             return Recycle(work_);
         }},
        {"a second move", [&] {
             Recycle(work_);
             return Recycle(work_);
         }},
        {"a later existence test that fails", [&] {
             FailSystemCall(SystemCall::Fstatat, 1, EIO);
             Finds(work_);
             return Recycle(work_);
         }},
        {"another name in the folder", [&] {
             MakeFile(plain);
             return static_cast<DWORD>(TrashItemIn(LookFor(work_).folder, "plain"));
         }},
        {"that name in another folder", [&] {
             mkdir(elsewhere.c_str(), 0700);
             MakeFile(elsewhere + "/work");
             int folder = open(elsewhere.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             DWORD result = static_cast<DWORD>(TrashItemIn(folder, "work"));
             close(folder);
             return result;
         }},
    };
    for (const auto& row : rows) {
        ForgetLook();
        ASSERT_TRUE(Finds(work_)) << row.title;
        ASSERT_EQ(std::rename(work_.c_str(), moved.c_str()), 0) << row.title;
        MakeFile(work_);
        EXPECT_EQ(row.move(), 0u) << row.title;
        std::remove(work_.c_str());
        ASSERT_EQ(std::rename(moved.c_str(), work_.c_str()), 0) << row.title;
    }
    EXPECT_EQ(List(Trash("info")).size(), 5u);
}

// When the name itself cannot be looked up, neither service falls back on
// its wildcards: what one refuses, the other does not move.
TEST_F(NamedItemsTest, BothRefuseANameThatCannotBeLookedUp)
{
    struct Case {
        const char* title;
        std::string name;
        int injected;  // as the first lstat's error, or 0 for none
        int error;
    };
    const Case cases[] = {
        {"name too long", Work(std::string(256, '*')), 0, ENAMETOOLONG},
        {"lookup fails", Work("*.txt"), EIO, EIO},
    };
    MakeFile(Work("a.txt"));
    for (const Case& c : cases) {
        if (c.injected)
            FailSystemCall(SystemCall::Fstatat, 1, c.injected);
        EXPECT_FALSE(Finds(c.name)) << c.title;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.title;
        if (c.injected)
            FailSystemCall(SystemCall::Fstatat, 1, c.injected);
        EXPECT_EQ(Recycle(c.name), static_cast<DWORD>(c.error)) << c.title;
        EXPECT_TRUE(Exists(Work("a.txt"))) << c.title;
    }
}

// Trashing "*" beside the trash: the trash is refused, the rest still goes.
TEST_F(NamedItemsTest, AWildcardGoesOnPastAMatchThatCannotBeMoved)
{
    std::string share = home_ + "/.local/share";
    MakeFile(Work("seed"));
    ASSERT_EQ(Recycle(Work("seed")), 0u);
    MakeFile(share + "/Alpha", "a");
    MakeFile(share + "/zulu", "z");
    EXPECT_EQ(Recycle(share + "/*"), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(List(share), std::vector<std::string>{"Trash"});
    EXPECT_EQ(List(Trash("files")), (std::vector<std::string>{"Alpha", "seed", "zulu"}));
    EXPECT_EQ(List(Trash("info")).size(), 3u);
}

// A listing that breaks off moves nothing: the request fails as a whole.
TEST_F(NamedItemsTest, AListingThatCannotBeReadMovesNothing)
{
    for (const char* name : {"w1.log", "w2.log", "w3.log"})
        MakeFile(Work(name));
    FailSystemCall(SystemCall::Readdir, 3, EIO);
    EXPECT_EQ(Recycle(Work("w*.log")), static_cast<DWORD>(EIO));
    EXPECT_EQ(List(Work()).size(), 3u);
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{});
}

}  // namespace
