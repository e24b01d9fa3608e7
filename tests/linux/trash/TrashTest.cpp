#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>

#include "platform/Platform.h"
#include "platform/linux/LastError.h"
#include "platform/linux/Look.h"
#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Barrier.h"
#include "platform/linux/trash/KnownTrashes.h"
#include "platform/linux/trash/Trash.h"
#include "tests/linux/TempHome.h"

namespace {

class TrashTest : public TempHome {
protected:
    static std::string InfoPattern(const std::string& encodedPath)
    {
        return "\\[Trash Info\\]\nPath=" + std::regex_replace(encodedPath, std::regex("[.%+]"), "\\$&") +
               "\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n";
    }

    void ExpectTrashed(const std::string& name, const std::string& original, const std::string& content)
    {
        EXPECT_FALSE(Exists(original));
        EXPECT_EQ(ReadFile(Trash("files/" + name)), content);
        EXPECT_TRUE(std::regex_match(ReadFile(Trash("info/" + name + ".trashinfo")), std::regex(InfoPattern(original))))
            << ReadFile(Trash("info/" + name + ".trashinfo"));
    }

    // Trashes and drops one item, so that the trash is open and the next
    // request's system calls are the item's own.
    void PrepareEmptyTrash()
    {
        MakeFile(Work("warm"));
        ASSERT_EQ(Recycle(Work("warm")), 0u);
        ASSERT_EQ(std::remove(Trash("files/warm").c_str()), 0);
        ASSERT_EQ(std::remove(Trash("info/warm.trashinfo").c_str()), 0);
    }

    void ExpectUntouched(const std::string& original, const std::string& content)
    {
        EXPECT_EQ(ReadFile(original), content);
        EXPECT_EQ(List(Trash("info")), std::vector<std::string>{});
        EXPECT_EQ(List(Trash("files")), std::vector<std::string>{});
    }
};

TEST_F(TrashTest, MovesAFileIntoANewHomeTrashWithItsInfoFile)
{
    MakeFile(Work("notes.txt"), "my notes\n");
    ASSERT_EQ(Recycle(Work("notes.txt")), 0u);
    ExpectTrashed("notes.txt", Work("notes.txt"), "my notes\n");
    for (const char* directory : {"", "files", "info"}) {
        struct stat status;
        ASSERT_EQ(stat(Trash(directory).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << directory;
    }
}

// Another run that made this trash and found no use for it may take it
// away after this run opened it: the trash is then made afresh, as far as
// it was taken (info/ alone, or all of it), and the item goes there.
TEST_F(TrashTest, MakesTheTrashAgainWhenAnotherRunTookItAway)
{
    const std::vector<std::vector<std::string>> takenAway = {{"info"}, {"info", "files", ""}};
    for (const auto& folders : takenAway) {
        ASSERT_NO_FATAL_FAILURE(PrepareEmptyTrash());
        for (const std::string& folder : folders)
            ASSERT_EQ(rmdir(Trash(folder).c_str()), 0) << folder;
        MakeFile(Work("notes.txt"), "my notes\n");
        EXPECT_EQ(Recycle(Work("notes.txt")), 0u) << folders.size();
        ExpectTrashed("notes.txt", Work("notes.txt"), "my notes\n");
        ASSERT_EQ(std::remove(Trash("files/notes.txt").c_str()), 0);
        ASSERT_EQ(std::remove(Trash("info/notes.txt.trashinfo").c_str()), 0);
    }
}

TEST_F(TrashTest, MovesAFolderWholeAndALinkAsItself)
{
    mkdir(Work("folder").c_str(), 0700);
    MakeFile(Work("folder/inside"), "x");
    MakeFile(Work("target"), "t");
    symlink("target", Work("link").c_str());
    ASSERT_EQ(Recycle(Work("folder")), 0u);
    ASSERT_EQ(Recycle(Work("link")), 0u);
    EXPECT_EQ(ReadFile(Trash("files/folder/inside")), "x");
    char target[16] = {};
    EXPECT_GT(readlink(Trash("files/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "target");
    EXPECT_EQ(ReadFile(Work("target")), "t");
}

TEST_F(TrashTest, EncodesEveryByteOfThePathButTheUnreservedOnes)
{
    std::string name = "My File%\n\xff~-_.txt";
    MakeFile(Work(name), "odd");
    ASSERT_EQ(Recycle(Work(name)), 0u);
    std::string info = ReadFile(Trash("info/" + name + ".trashinfo"));
    EXPECT_NE(info.find("\nPath=" + Work() + "/My%20File%25%0A%FF~-_.txt\n"), std::string::npos) << info;
}

TEST_F(TrashTest, UsesAnAbsoluteXdgDataHomeOnly)
{
    std::string data = root_ + "/data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    MakeFile(Work("a"));
    ASSERT_EQ(Recycle(Work("a")), 0u);
    EXPECT_TRUE(Exists(data + "/Trash/files/a"));
    setenv("XDG_DATA_HOME", "relative/data", 1);
    MakeFile(Work("b"));
    ForgetTrashesAndMounts();
    ASSERT_EQ(Recycle(Work("b")), 0u);
    EXPECT_TRUE(Exists(Trash("files/b")));
}

TEST_F(TrashTest, GivesACollidingNameATagAndOverwritesNothing)
{
    mkdir(Work("one").c_str(), 0700);
    mkdir(Work("two").c_str(), 0700);
    MakeFile(Work("one/notes.txt"), "first");
    MakeFile(Work("two/notes.txt"), "second");
    ASSERT_EQ(Recycle(Work("one/notes.txt")), 0u);
    ASSERT_EQ(Recycle(Work("two/notes.txt")), 0u);
    std::vector<std::string> files = List(Trash("files"));
    ASSERT_EQ(files.size(), 2u);
    std::string tagged = files[0] == "notes.txt" ? files[1] : files[0];
    EXPECT_TRUE(std::regex_match(tagged, std::regex("notes\\.[a-z2-9]{8}\\.txt"))) << tagged;
    ExpectTrashed("notes.txt", Work("one/notes.txt"), "first");
    ExpectTrashed(tagged, Work("two/notes.txt"), "second");
}

// A stray entry in files/ without an info file must survive: the rename
// refuses to replace it and the item takes another name.
TEST_F(TrashTest, NeverReplacesAStrayEntryInFiles)
{
    MakeFile(Work("seed"));
    ASSERT_EQ(Recycle(Work("seed")), 0u);
    MakeFile(Trash("files/report"), "stray");
    MakeFile(Work("report"), "mine");
    ASSERT_EQ(Recycle(Work("report")), 0u);
    EXPECT_EQ(ReadFile(Trash("files/report")), "stray");
    EXPECT_FALSE(Exists(Trash("info/report.trashinfo")));
    EXPECT_EQ(List(Trash("files")).size(), 3u);
    EXPECT_EQ(List(Trash("info")).size(), 2u);
}

// No info file may ever name a stray entry of files/ as ours, not even for
// the moment before the rename finds it taken: a kill or a failed unlink
// there would leave the stray with our item's history.
TEST_F(TrashTest, WritesNoInfoFileForANameTakenInFiles)
{
    MakeFile(Work("seed"));
    ASSERT_EQ(Recycle(Work("seed")), 0u);
    MakeFile(Trash("files/report"), "stray");
    MakeFile(Work("report"), "mine");
    FailSystemCall(SystemCall::Unlinkat, 1, EIO);
    ASSERT_EQ(Recycle(Work("report")), 0u);
    EXPECT_FALSE(Exists(Trash("info/report.trashinfo")));
    EXPECT_EQ(ReadFile(Trash("files/report")), "stray");
}

// The look that finds a name free can be wrong by the time of the move:
// another process may take the name in between. Whichever look is fooled,
// the rename and the exclusive create still refuse to replace what is
// there, a stray entry of files/ or a stray info file.
TEST_F(TrashTest, NeverReplacesAStrayTakenAfterTheLook)
{
    const struct {
        const char* stray;
        int unnamedRefusedWith;
    } rows[] = {{"files/report", 0}, {"info/report.trashinfo", EOPNOTSUPP}};
    for (const auto& row : rows) {
        for (int nth = 1; nth <= 20; ++nth) {
            SCOPED_TRACE(std::string(row.stray) + ", look number " + std::to_string(nth) + " fooled");
            ForgetTrashesAndMounts();
            std::filesystem::remove_all(Trash());
            ASSERT_NO_FATAL_FAILURE(PrepareEmptyTrash());
            MakeFile(Trash(row.stray), "stray");
            MakeFile(Work("report"), "mine");
            if (row.unnamedRefusedWith != 0)
                FailSystemCall(SystemCall::Openat, 1, row.unnamedRefusedWith);
            FailSystemCall(SystemCall::Fstatat, nth, ENOENT);
            Recycle(Work("report"));
            bool reached = !SystemCallFailurePending(SystemCall::Fstatat);
            ClearSystemCallFailures();
            EXPECT_EQ(ReadFile(Trash(row.stray)), "stray");
            if (!reached || HasFailure())
                break;
        }
    }
}

TEST_F(TrashTest, TrashesEveryMatchOfAWildcardInOneRequest)
{
    MakeFile(Work("w1.log"), "1");
    MakeFile(Work("w2.log"), "2");
    MakeFile(Work("keep.txt"), "k");
    ASSERT_EQ(Recycle(Work("w*.log")), 0u);
    EXPECT_EQ(List(Trash("files")), (std::vector<std::string>{"w1.log", "w2.log"}));
    EXPECT_TRUE(Exists(Work("keep.txt")));
}

// What the held look's folder is, learnt once for the look, is that folder's
// alone: an item handed over in another open folder is recorded where it is.
TEST_F(TrashTest, AnItemInAnotherFolderThanTheLooksIsRecordedWhereItIs)
{
    mkdir(Work("looked").c_str(), 0700);
    mkdir(Work("other").c_str(), 0700);
    MakeFile(Work("looked/a"), "a");
    MakeFile(Work("other/b"), "b");
    ASSERT_EQ(Recycle(Work("looked/a")), 0u);
    int other = open(Work("other").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(TrashItemIn(other, "b"), 0);
    close(other);
    ExpectTrashed("b", Work("other/b"), "b");
}

// The path that the full-path service's getcwd gave for the current folder
// serves as the path of the look's folder when that folder is the current
// one, opened as ".", and for the one move that follows: here it would
// record each item in the wrong folder.
TEST_F(TrashTest, TheTurnsCurrentFolderPathServesItsOwnLookAndMoveOnly)
{
    const std::string moved = root_ + "/work.moved";
    auto fullPathOf = [](const char* name) {
        char full[MAX_PATH];
        GetFullPathNameA(name, sizeof full, full, nullptr);
    };
    const struct {
        const char* title;
        std::function<std::string()> trash;  // where the item was
    } rows[] = {
        {"a look at another folder", [&] {
             mkdir(Work("sub").c_str(), 0700);
             MakeFile(Work("sub/a"), "x");
             TakeLook("sub/a", Work("sub/a"), work_);
             EXPECT_EQ(Recycle(Work("sub/a")), 0u);
             return Work("sub/a");
         }},
        {"another open folder", [&] {
             MakeFile(Work("b0"), "x");
             fullPathOf("b0");
             mkdir(Work("other").c_str(), 0700);
             MakeFile(Work("other/b"), "x");
             int other = open(Work("other").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             EXPECT_EQ(TrashItemIn(other, "b"), 0);
             close(other);
             return Work("other/b");
         }},
        {"a second move, after one that failed", [&] {
             MakeFile(Work("c"), "x");
             fullPathOf("c");
             FailSystemCall(SystemCall::Fstatat, 1, EIO);
             EXPECT_EQ(Recycle(Work("c")), static_cast<DWORD>(EIO));
             EXPECT_EQ(std::rename(work_.c_str(), moved.c_str()), 0);
             EXPECT_EQ(Recycle(Work("c")), 0u);
             EXPECT_EQ(std::rename(moved.c_str(), work_.c_str()), 0);
             return moved + "/c";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        ForgetLook();
        std::string original = row.trash();
        std::string name(LastComponent(original));
        ExpectTrashed(name, original, "x");
    }
}

struct InjectedFault {
    const char* title;
    SystemCall call;
    int nth;  // counted from the first call of the request, the trash already prepared
    int error;
    int unnamedRefusedWith = 0;  // when set, O_TMPFILE fails so, and the named create is used
};

void PrintTo(const InjectedFault& fault, std::ostream* out)
{
    *out << fault.title;
}

class TrashFaultTest : public TrashTest, public ::testing::WithParamInterface<InjectedFault> {};

// Whatever step fails, the item stays where it was and no info file of ours
// is left behind; and the failure is reported, not looped on.
TEST_P(TrashFaultTest, LeavesTheItemAndNoInfoFile)
{
    ASSERT_NO_FATAL_FAILURE(PrepareEmptyTrash());
    MakeFile(Work("precious"), "keep me");
    if (GetParam().unnamedRefusedWith != 0)
        FailSystemCall(SystemCall::Openat, 1, GetParam().unnamedRefusedWith);
    FailSystemCall(GetParam().call, GetParam().nth, GetParam().error);
    EXPECT_EQ(Recycle(Work("precious")), static_cast<DWORD>(GetParam().error));
    ExpectUntouched(Work("precious"), "keep me");
}

const InjectedFault faults[] = {
    {"ItemVanished", SystemCall::Fstatat, 1, ENOENT},
    {"InfoNotCreatable", SystemCall::Openat, 1, EACCES},
    {"DiskFullWritingInfo", SystemCall::Write, 1, ENOSPC},
    {"InfoNotClosable", SystemCall::Close, 1, EIO},
    {"RenameRefused", SystemCall::Renameat2, 1, EACCES},
    {"ReadOnlyFilesystem", SystemCall::Openat, 1, EROFS},
    {"ModeNotSettable", SystemCall::Fchmod, 1, EPERM},
    {"NamingRefused", SystemCall::Linkat, 1, EACCES},
    {"DiskFullNamingInfo", SystemCall::Linkat, 1, ENOSPC},
    {"NamedInfoDiskFull", SystemCall::Write, 1, ENOSPC, EOPNOTSUPP},
    {"NamedInfoModeNotSettable", SystemCall::Fchmod, 1, EPERM, EINVAL},
    {"NamedInfoNotClosable", SystemCall::Close, 1, EIO, EISDIR},
    {"NamedInfoRenameRefused", SystemCall::Renameat2, 1, EACCES, EOPNOTSUPP},
};

INSTANTIATE_TEST_SUITE_P(Faults, TrashFaultTest, ::testing::ValuesIn(faults),
                         [](const auto& row) { return std::string(row.param.title); });

// A write that takes nothing must not pass for a whole one: the info file
// would be cut short and the item unrestorable.
TEST_F(TrashTest, AWriteThatWritesNothingLeavesTheItem)
{
    ASSERT_NO_FATAL_FAILURE(PrepareEmptyTrash());
    MakeFile(Work("precious"), "keep me");
    FailSystemCall(SystemCall::Write, 1, 0);
    EXPECT_EQ(Recycle(Work("precious")), static_cast<DWORD>(ENOSPC));
    ExpectUntouched(Work("precious"), "keep me");
}

// The barrier in use depends on the filesystem of the trash; whichever it
// is, its failure leaves the item where it was.
TEST_F(TrashTest, AFailedBarrierLeavesTheItemAndNoInfoFile)
{
    ASSERT_NO_FATAL_FAILURE(PrepareEmptyTrash());
    int error = 0;
    const TrashDirectory* home = HomeTrash(&error);
    ASSERT_NE(home, nullptr);
    BarrierKind kind = BarrierOf(home->info, home->infoIdentity.device);
    if (kind == BarrierKind::None)
        GTEST_SKIP() << "the home trash is on a filesystem that needs no barrier";
    for (int refused : {0, EOPNOTSUPP}) {
        MakeFile(Work("precious"), "keep me");
        if (refused != 0)
            FailSystemCall(SystemCall::Openat, 1, refused);
        FailSystemCall(kind == BarrierKind::WriteOut ? SystemCall::SyncFileRange : SystemCall::Fdatasync, 1, EIO);
        EXPECT_EQ(Recycle(Work("precious")), static_cast<DWORD>(EIO)) << refused;
        ExpectUntouched(Work("precious"), "keep me");
    }
}

// Where O_TMPFILE is refused (some network and FAT filesystems), the named
// create is used; where linking by descriptor is refused (older kernels,
// without the capability), the descriptor's /proc link names the file; and
// where that is missing too (no /proc), the named create again.
TEST_F(TrashTest, TrashesWhereUnnamedFilesAreRefused)
{
    const struct {
        const char* name;
        SystemCall call;
        int error;
        bool onward;
    } refusals[] = {{"noUnnamedFiles", SystemCall::Openat, EOPNOTSUPP, false},
                    {"unnamedIsDirectory", SystemCall::Openat, EISDIR, false},
                    {"unnamedInvalid", SystemCall::Openat, EINVAL, false},
                    {"noLinkByDescriptor", SystemCall::Linkat, ENOENT, false},
                    {"noProc", SystemCall::Linkat, ENOENT, true}};
    ASSERT_NO_FATAL_FAILURE(PrepareEmptyTrash());
    for (const auto& refusal : refusals) {
        std::string name = refusal.name;
        MakeFile(Work(name), name);
        if (refusal.onward)
            FailSystemCallFrom(refusal.call, 1, refusal.error);
        else
            FailSystemCall(refusal.call, 1, refusal.error);
        ASSERT_EQ(Recycle(Work(name)), 0u) << name;
        ClearSystemCallFailures();
        ExpectTrashed(name, Work(name), name);
    }
}

// A name taken by another process between our choice and our link only
// sends the item to another name, as the exclusive create did.
TEST_F(TrashTest, ANameTakenAtTheLinkSendsTheItemToAnother)
{
    MakeFile(Work("report"), "mine");
    FailSystemCall(SystemCall::Linkat, 1, EEXIST);
    ASSERT_EQ(Recycle(Work("report")), 0u);
    std::vector<std::string> files = List(Trash("files"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex("report\\.[a-z2-9]{8}"))) << files[0];
    ExpectTrashed(files[0], Work("report"), "mine");
    EXPECT_EQ(List(Trash("info")).size(), 1u);
}

// trash-list and file managers must be able to read the info file whatever
// the umask of the run.
TEST_F(TrashTest, InfoFileIsReadableByItsOwnerUnderAnyUmask)
{
    for (mode_t mask : {0077u, 0577u, 0777u}) {
        std::string name = "m" + std::to_string(mask);
        MakeFile(Work(name));
        mode_t old = umask(mask);
        DWORD result = Recycle(Work(name));
        umask(old);
        ASSERT_EQ(result, 0u);
        struct stat status;
        ASSERT_EQ(stat(Trash("info/" + name + ".trashinfo").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
}

TEST_F(TrashTest, ReportsATrashThatCannotBeMade)
{
    MakeFile(Work("a"), "a");
    FailSystemCall(SystemCall::Mkdirat, 1, EACCES);
    EXPECT_EQ(Recycle(Work("a")), static_cast<DWORD>(EACCES));
    EXPECT_EQ(ReadFile(Work("a")), "a");
    MakeFile(home_ + "/.local", "a file where a folder belongs");
    ForgetTrashesAndMounts();
    EXPECT_EQ(Recycle(Work("a")), static_cast<DWORD>(ENOTDIR));
    EXPECT_EQ(ReadFile(Work("a")), "a");
}

// A folder without an access list, or a filesystem that keeps none, is
// judged by its mode; a list that cannot be read, of the trash or of its
// files or info folder, leaves the trash refused and the item in place.
TEST_F(TrashTest, RefusesATrashWhoseAccessListCannotBeRead)
{
    struct Case {
        int nth;
        int error;
        int result;
    };
    const Case cases[] = {{1, ENODATA, 0}, {1, ENOTSUP, 0}, {1, EIO, EIO}, {2, EACCES, EACCES}, {3, EIO, EIO}};
    for (const Case& c : cases) {
        SCOPED_TRACE("call " + std::to_string(c.nth) + " failing with " + std::to_string(c.error));
        ForgetTrashesAndMounts();
        std::filesystem::remove_all(home_ + "/.local");
        MakeFile(Work("item"), "mine");
        FailSystemCall(SystemCall::Fgetxattr, c.nth, c.error);
        EXPECT_EQ(Recycle(Work("item")), static_cast<DWORD>(c.result));
        ClearSystemCallFailures();
        if (c.result == 0)
            ExpectTrashed("item", Work("item"), "mine");
        else
            ExpectUntouched(Work("item"), "mine");
    }
}

// What other programs keep beside files/ and info/ (a size cache, a folder
// being emptied) is the trash's too.
TEST_F(TrashTest, RefusesTheTrashItselfAndWhatIsInIt)
{
    MakeFile(Work("a"), "a");
    ASSERT_EQ(Recycle(Work("a")), 0u);
    MakeFile(Trash("directorysizes"), "");
    mkdir(Trash("expunged").c_str(), 0700);
    for (const char* inside : {"", "files", "info", "files/a", "info/a.trashinfo", "directorysizes", "expunged"})
        EXPECT_EQ(Recycle(Trash(inside)), static_cast<DWORD>(EINVAL)) << inside;
    EXPECT_EQ(ReadFile(Trash("files/a")), "a");
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{"a.trashinfo"});
}

TEST_F(TrashTest, MovingAnAncestorOfTheTrashLeavesNothingBehind)
{
    MakeFile(Work("a"));
    ASSERT_EQ(Recycle(Work("a")), 0u);
    EXPECT_EQ(Recycle(home_ + "/.local"), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{"a.trashinfo"});
}

struct TrashMode {
    const char* title;
    const char* folder;  // under the home trash; empty for the trash itself
    mode_t mode;
    DWORD expected;
};

void PrintTo(const TrashMode& row, std::ostream* out)
{
    *out << row.title;
}

class TrashModeTest : public TrashTest, public ::testing::WithParamInterface<TrashMode> {};

// Another user who may write to a trash folder may swap files/ or info/ for
// folders of their own; group write is what per-user groups give and is fine.
TEST_P(TrashModeTest, UsesAHomeTrashOnlyWhenNoOtherUserMayWriteToIt)
{
    std::filesystem::create_directories(Trash("files"));
    std::filesystem::create_directories(Trash("info"));
    ASSERT_EQ(chmod(Trash(GetParam().folder).c_str(), GetParam().mode), 0);
    MakeFile(Work("item"), "mine");
    EXPECT_EQ(Recycle(Work("item")), GetParam().expected);
    EXPECT_EQ(Exists(Work("item")), GetParam().expected != 0);
    EXPECT_EQ(Exists(Trash("files/item")), GetParam().expected == 0);
}

const TrashMode trashModes[] = {
    {"TrashWritableByOthers", "", 0702, EPERM},
    {"FilesWritableByOthers", "files", 0707, EPERM},
    {"InfoWritableByOthers", "info", 0703, EPERM},
    {"TrashWritableByItsGroup", "", 0770, 0},
    {"FilesWritableByItsGroup", "files", 0770, 0},
};

INSTANTIATE_TEST_SUITE_P(Modes, TrashModeTest, ::testing::ValuesIn(trashModes),
                         [](const auto& row) { return std::string(row.param.title); });

TEST_F(TrashTest, RefusesAFileInTheTrashLinkedFromElsewhereAndAFolderTrashedEarlier)
{
    MakeFile(Work("a"), "a");
    ASSERT_EQ(Recycle(Work("a")), 0u);
    ASSERT_EQ(symlink(Trash().c_str(), Work("door").c_str()), 0);
    EXPECT_EQ(Recycle("door/files/a"), static_cast<DWORD>(EINVAL));
    // The folder's new place is inside the trash, however it was known before.
    mkdir(Work("folder").c_str(), 0700);
    MakeFile(Work("folder/inner"), "inner");
    EXPECT_EQ(Recycle(Work("folder/inner")), static_cast<DWORD>(0));
    MakeFile(Work("folder/second"), "second");
    ASSERT_EQ(Recycle(Work("folder")), 0u);
    EXPECT_EQ(Recycle(Trash("files/folder/second")), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Trash("files/folder/second")), "second");
    EXPECT_EQ(List(Trash("info")), (std::vector<std::string>{"a.trashinfo", "folder.trashinfo", "inner.trashinfo"}));
    // A folder below the moved one is still known by its old parent, whose
    // own place was forgotten: the climb from it is made again in full.
    mkdir(Work("outer").c_str(), 0700);
    mkdir(Work("outer/inside").c_str(), 0700);
    MakeFile(Work("outer/inside/first"), "first");
    MakeFile(Work("outer/inside/second"), "second");
    ASSERT_EQ(Recycle(Work("outer/inside/first")), 0u);
    ASSERT_EQ(Recycle(Work("outer")), 0u);
    EXPECT_EQ(Recycle(Trash("files/outer/inside/second")), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Trash("files/outer/inside/second")), "second");
}

// The process's current folder and every folder above it are in use, as
// they are on Windows, whatever name reaches them.
TEST_F(TrashTest, RefusesTheCurrentFolderAndItsParentsButNotAFolderBelow)
{
    mkdir(Work("sub").c_str(), 0700);
    mkdir(Work("sub/deeper").c_str(), 0700);
    ASSERT_EQ(symlink(work_.c_str(), (root_ + "/alias").c_str()), 0);
    // A folder above, named by an absolute path through "..", is built from
    // the test's own folder, so that a fault here could reach nothing else.
    std::string dotted = root_ + "/../" + root_.substr(root_.rfind('/') + 1) + "/.";
    for (const std::string& name : {std::string("."), std::string(".."), std::string("sub/.."), std::string("../work"),
                                    std::string("sub/deeper/../.."), dotted}) {
        EXPECT_EQ(Recycle(name), static_cast<DWORD>(EBUSY)) << name;
    }
    EXPECT_EQ(Recycle(root_ + "/alias/."), static_cast<DWORD>(EBUSY));
    EXPECT_EQ(Recycle(root_), static_cast<DWORD>(EBUSY));
    EXPECT_TRUE(Exists(Work("sub/deeper")));
    EXPECT_EQ(Recycle("sub/deeper/."), 0u);
    EXPECT_EQ(Recycle("sub/."), 0u);
    EXPECT_TRUE(Exists(Trash("files/sub")));
    EXPECT_TRUE(Exists(Trash("files/deeper")));
}

// A user's umask of 0577 must not give the trash folders modes that lock out
// their owner or every reader of the trash.
TEST_F(TrashTest, CreatesTheTrashFoldersPrivateWhateverTheUmask)
{
    mode_t previous = umask(0577);
    MakeFile(Work("a"));
    DWORD result = Recycle(Work("a"));
    umask(previous);
    ASSERT_EQ(result, 0u);
    for (std::string folder : {home_ + "/.local", home_ + "/.local/share", Trash(), Trash("files"), Trash("info")}) {
        struct stat status;
        ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
    }
}

// Nothing is left of a trash made for an item that then stayed where it was.
TEST_F(TrashTest, TakesAwayATrashMadeForAnItemThatStayed)
{
    MakeFile(Work("a"), "a");
    FailSystemCall(SystemCall::Renameat2, 1, EACCES);
    EXPECT_EQ(Recycle(Work("a")), static_cast<DWORD>(EACCES));
    EXPECT_FALSE(Exists(home_ + "/.local"));
    FailSystemCall(SystemCall::Mkdirat, 4, EACCES);
    EXPECT_EQ(Recycle(Work("a")), static_cast<DWORD>(EACCES));
    EXPECT_FALSE(Exists(home_ + "/.local"));
    // A trash that was already there stays, empty or not.
    std::filesystem::create_directories(Trash());
    FailSystemCall(SystemCall::Renameat2, 1, EACCES);
    EXPECT_EQ(Recycle(Work("a")), static_cast<DWORD>(EACCES));
    EXPECT_TRUE(Exists(Trash()));
    EXPECT_EQ(Recycle(Work("a")), 0u);
}

TEST_F(TrashTest, RefusesARequestThatIsNotAnUndoableDelete)
{
    MakeFile(Work("a"), "a");
    EXPECT_EQ(Recycle(Work("a"), 0x0014), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Work("a")), "a");
}

// Each request carries the one name its line reports; a list of several
// names moves none of them.
TEST_F(TrashTest, RefusesARequestOfSeveralNames)
{
    MakeFile(Work("a"), "a");
    MakeFile(Work("b"), "b");
    std::string list = Work("a") + '\0' + Work("b") + std::string(2, '\0');
    SHFILEOPSTRUCTA request{};
    request.wFunc = FO_DELETE;
    request.pFrom = list.c_str();
    request.fFlags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO;
    SetLastError(0);
    EXPECT_EQ(SHFileOperationA(&request), static_cast<int>(EINVAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Work("a")), "a");
    EXPECT_EQ(ReadFile(Work("b")), "b");
}

}  // namespace
