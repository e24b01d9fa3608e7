/*
 * Exercises the POSIX implementation of the shell's delete on real mounts, with real owners and
 * permissions. The fixture enters private mounts and puts a small tmpfs beside the temporary home,
 * and the tests recycle items there and read the resulting trash folders from disk. They cover
 * which trash is chosen, when an item is refused, and that a refused item stays where it was. For
 * the unprivileged cases the delete runs in a forked child that has switched to another user. If
 * the private mounts cannot be set up, the tests are skipped.
 */
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/TrashDirectory.h"
#include "tests/posix/PrivateMounts.h"
#include "tests/posix/TempHome.h"

namespace {

// The tests themselves run as uid 0, which is where the 0 in ".Trash-0" comes from; this is the
// other, unprivileged user.
constexpr uid_t Nobody = 65534;

// Returns what the command wrote to standard output, or an empty string if it could not be
// started. The exit status is dropped, so callers judge by the output or by the files left behind.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

class FilesystemTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // A non-empty reason skips the test. GTEST_SKIP returns from SetUp at once, so nothing is
        // mounted and the test body does not run, while TearDown still does and finds mounts_
        // empty.
        std::string reason = EnterPrivateMounts();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        // Other users must be able to pass through these folders; otherwise the unprivileged tests
        // would fail on the way to the item and not at the step they are about.
        chmod(root_.c_str(), 0755);
        chmod(work_.c_str(), 0755);
        disk_ = root_ + "/disk";
        mkdir(disk_.c_str(), 0755);
        // A tmpfs is a filesystem of its own, so a rename from it into the home trash cannot work.
        // The 4 MB limit keeps filling it quick.
        ASSERT_EQ(mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=4m,mode=0755"), 0) << std::strerror(errno);
        mounts_.push_back(disk_);
    }

    void TearDown() override
    {
        // Newest first, because a later mount may lie inside an earlier one. MNT_DETACH detaches a
        // mount even while something on it is still in use.
        for (auto point = mounts_.rbegin(); point != mounts_.rend(); ++point)
            umount2(point->c_str(), MNT_DETACH);
        TempHome::TearDown();
    }

    std::string Disk(const std::string& name = "") const { return name.empty() ? disk_ : disk_ + "/" + name; }

    // One undoable delete, as binlo asks for it; 0 or the last-error code.
    static DWORD Recycle(const std::string& path)
    {
        // The request takes a list of paths closed by an empty one, hence the extra NULs. The
        // string must outlive the call, since pFrom only points into it.
        std::string list = path + std::string(2, '\0');
        SHFILEOPSTRUCTA request{};
        request.wFunc = FO_DELETE;
        request.pFrom = list.c_str();
        request.fFlags = 0x005C;
        return SHFileOperationA(&request) == 0 ? 0 : GetLastError();
    }

    // The same, done by another user in a child process.
    DWORD RecycleAs(uid_t uid, const std::string& home, const std::string& path)
    {
        // The identity is changed in a child because the parent could not get root back
        // afterwards. The error code travels as the exit status, which keeps only 0 to 255; 250
        // means that switching user failed, and 251 that the child did not exit normally.
        pid_t child = fork();
        if (child == 0) {
            // The child starts with a copy of the parent's memory, so trash folders remembered for
            // root must be dropped before the new user and HOME count.
            ForgetTrashDirectories();
            setenv("HOME", home.c_str(), 1);
            // The group goes first: once the user id is given up, the process may no longer change
            // its group.
            if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)
                _exit(250);
            // _exit leaves out exit handlers and stream flushing, so the child does not repeat
            // output the parent had buffered.
            _exit(static_cast<int>(Recycle(path)));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 251;
    }

    std::string NobodysHome()
    {
        std::string home = root_ + "/nobody";
        mkdir(home.c_str(), 0700);
        chown(home.c_str(), Nobody, Nobody);
        return home;
    }

    static void ExpectNoInfoFiles(const std::string& trash)
    {
        EXPECT_EQ(List(trash + "/info"), std::vector<std::string>{}) << trash;
    }

    std::string disk_;
    // Mount points in the order they were mounted; TearDown undoes them from the back.
    std::vector<std::string> mounts_;
};

TEST_F(FilesystemTest, MovesAnItemOnAnotherFilesystemIntoItsTopdirTrash)
{
    mkdir(Disk("sub").c_str(), 0755);
    MakeFile(Disk("sub/a.txt"), "on the disk\n");
    ASSERT_EQ(Recycle(Disk("sub/a.txt")), 0u);
    EXPECT_EQ(ReadFile(Disk(".Trash-0/files/a.txt")), "on the disk\n");
    std::string info = ReadFile(Disk(".Trash-0/info/a.txt.trashinfo"));
    // The first 27 characters are the 13 of the heading line and the 14 of "Path=sub/a.txt". The
    // path is relative to the top of the mount, not absolute.
    EXPECT_EQ(info.substr(0, 27), "[Trash Info]\nPath=sub/a.txt");
    struct stat status;
    ASSERT_EQ(stat(Disk(".Trash-0").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // trash-cli finds it with its full original path and puts it back.
    EXPECT_NE(RunCommand("trash-list").find(" " + Disk("sub/a.txt") + "\n"), std::string::npos);
    // The 0 answers trash-restore's question about which listed item to put back.
    RunCommand("echo 0 | trash-restore '" + Disk("sub/a.txt") + "' >/dev/null");
    EXPECT_EQ(ReadFile(Disk("sub/a.txt")), "on the disk\n");
}

// A shared ".Trash" that fails a check is passed over, not treated as an error: the item then goes
// to ".Trash-0" on the same disk.
TEST_F(FilesystemTest, UsesTheSharedTrashOnlyWhenItIsAStickyRealDirectory)
{
    struct Case {
        const char* title;
        void (*plant)(const std::string& disk);
        const char* expectedTrash;
    };
    // The umask removes only ordinary permission bits, so a folder made with 01777 keeps its
    // sticky bit.
    const Case cases[] = {
        {"sticky", [](const std::string& d) { mkdir((d + "/.Trash").c_str(), 01777); }, ".Trash/0"},
        {"not sticky", [](const std::string& d) { mkdir((d + "/.Trash").c_str(), 0777); }, ".Trash-0"},
        {"a link to a sticky folder",
         [](const std::string& d) {
             mkdir((d + "/elsewhere").c_str(), 01777);
             symlink("elsewhere", (d + "/.Trash").c_str());
         },
         ".Trash-0"},
        {"its uid folder someone else's",
         [](const std::string& d) {
             mkdir((d + "/.Trash").c_str(), 01777);
             mkdir((d + "/.Trash/0").c_str(), 0700);
             chown((d + "/.Trash/0").c_str(), Nobody, Nobody);
         },
         ".Trash-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The cases share one disk, so each starts by removing what the last one left. remove_all
        // deletes a link itself and not its target, which is why "elsewhere" is removed
        // separately. The remembered trash folders are dropped as well, so that the choice is made
        // afresh.
        std::filesystem::remove_all(Disk(".Trash"));
        std::filesystem::remove_all(Disk(".Trash-0"));
        std::filesystem::remove_all(Disk("elsewhere"));
        ForgetTrashDirectories();
        c.plant(disk_);
        MakeFile(Disk("item"), c.title);
        ASSERT_EQ(Recycle(Disk("item")), 0u);
        EXPECT_EQ(ReadFile(Disk(std::string(c.expectedTrash) + "/files/item")), c.title);
        // Nothing may arrive through the link. In the other cases the folder does not exist, and
        // the list is expected to be empty there too.
        EXPECT_EQ(List(Disk("elsewhere")), std::vector<std::string>{});
    }
}

// When no trash of that filesystem can be used safely, the item is refused
// and stays: it is never copied elsewhere nor erased.
TEST_F(FilesystemTest, RefusesAnItemWhenNoTrashOfItsFilesystemIsUsable)
{
    struct Case {
        const char* title;
        void (*plant)(const std::string& disk);
        int error;
    };
    const Case cases[] = {
        {"a planted link",
         [](const std::string& d) {
             // The target is a private folder of the right owner, so the link alone is the reason
             // for the refusal.
             mkdir((d + "/target").c_str(), 0700);
             symlink("target", (d + "/.Trash-0").c_str());
         },
         ENOTDIR},
        {"someone else's folder",
         [](const std::string& d) {
             mkdir((d + "/.Trash-0").c_str(), 0700);
             chown((d + "/.Trash-0").c_str(), Nobody, Nobody);
         },
         EPERM},
        {"a file in its place", [](const std::string& d) { TempHome::MakeFile(d + "/.Trash-0"); }, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove_all(Disk(".Trash-0"));
        std::filesystem::remove_all(Disk("target"));
        ForgetTrashDirectories();
        c.plant(disk_);
        MakeFile(Disk("item"), "stays");
        EXPECT_EQ(Recycle(Disk("item")), static_cast<DWORD>(c.error));
        EXPECT_EQ(ReadFile(Disk("item")), "stays");
        EXPECT_EQ(List(Disk("target")), std::vector<std::string>{});
    }
}

TEST_F(FilesystemTest, RefusesAnItemOnAReadOnlyFilesystem)
{
    // Written before the remount, after which nothing can be created on the disk.
    MakeFile(Disk("item"), "stays");
    ASSERT_EQ(mount(nullptr, disk_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    EXPECT_EQ(Recycle(Disk("item")), static_cast<DWORD>(EROFS));
    EXPECT_EQ(ReadFile(Disk("item")), "stays");
}

TEST_F(FilesystemTest, LeavesNoInfoFileWhenTheFilesystemIsFull)
{
    // Recycling one item first creates the trash folders while there is still room, so the later
    // failure does not come from making them. It also explains the one info file expected at the
    // end.
    MakeFile(Disk("first"));
    ASSERT_EQ(Recycle(Disk("first")), 0u);
    MakeFile(Disk("item"), "stays");
    {
        std::FILE* filler = std::fopen(Disk("filler").c_str(), "w");
        std::vector<char> block(65536, 'x');
        // Stops at the first short write or failed flush. The flush matters because fwrite may
        // only fill a buffer and report success on a full disk. At 65536 bytes a block, 4 MB is
        // used up after at most 64 rounds.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    EXPECT_EQ(Recycle(Disk("item")), static_cast<DWORD>(ENOSPC));
    EXPECT_EQ(ReadFile(Disk("item")), "stays");
    EXPECT_EQ(List(Disk(".Trash-0/info")), std::vector<std::string>{"first.trashinfo"});
}

// A bind mount shares the device of the home trash, yet a rename across it
// fails; the item then goes to the trash of its own mount.
TEST_F(FilesystemTest, SendsAnItemBehindABindMountToThatMountsTrash)
{
    mkdir(Work("real").c_str(), 0755);
    mkdir(Work("bound").c_str(), 0755);
    // Both paths now show the same folder, so a trash made at the top of "bound" can be read
    // through "real".
    ASSERT_EQ(mount(Work("real").c_str(), Work("bound").c_str(), nullptr, MS_BIND, nullptr), 0);
    mounts_.push_back(Work("bound"));
    MakeFile(Work("seed"));
    // This first item lies outside the bind mount and goes to the home trash. Its info file must
    // be the only one there at the end, which shows that the attempt for "item" left none behind.
    ASSERT_EQ(Recycle(Work("seed")), 0u);
    MakeFile(Work("bound/item"), "bound");
    ASSERT_EQ(Recycle(Work("bound/item")), 0u);
    EXPECT_EQ(ReadFile(Work("real/.Trash-0/files/item")), "bound");
    EXPECT_EQ(ReadFile(Work("real/.Trash-0/info/item.trashinfo")).substr(0, 23), "[Trash Info]\nPath=item\n");
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{"seed.trashinfo"});
}

struct Unprivileged {
    const char* title;
    void (*prepare)(const std::string& work, const std::string& home);
    int error;
};

void PrintTo(const Unprivileged& row, std::ostream* out)
{
    *out << row.title;
}

// Uses WithParamInterface because FilesystemTest already derives from the test base class;
// TestWithParam would bring in a second copy of it.
class UnprivilegedTest : public FilesystemTest, public ::testing::WithParamInterface<Unprivileged> {};

// What another user may not move stays put, and that user's trash keeps no
// info file for it.
TEST_P(UnprivilegedTest, FailsAndLeavesTheItem)
{
    std::string home = NobodysHome();
    mkdir(Work("place").c_str(), 0755);
    MakeFile(Work("place/item"), "stays");
    // Runs as root after the item exists, so a row can change owners and modes freely before the
    // other user tries.
    GetParam().prepare(work_, home);
    EXPECT_EQ(RecycleAs(Nobody, home, Work("place/item")), static_cast<DWORD>(GetParam().error));
    EXPECT_EQ(ReadFile(Work("place/item")), "stays");
    ExpectNoInfoFiles(home + "/.local/share/Trash");
}

// Moving an item out needs write permission on its folder, which gives EACCES in the first row. In
// a sticky folder everyone may write, but only the owner of the item or of the folder may take the
// item out, which gives EPERM.
const Unprivileged unprivileged[] = {
    {"ParentNotWritable", [](const std::string&, const std::string&) {}, EACCES},
    {"StickyFolderOfAnother",
     [](const std::string& work, const std::string&) { chmod((work + "/place").c_str(), 01777); }, EPERM},
    {"InfoFolderNotWritable",
     [](const std::string& work, const std::string& home) {
         // With the folder and the item handed over, the info folder is the only obstacle left.
         chown((work + "/place").c_str(), Nobody, Nobody);
         chown((work + "/place/item").c_str(), Nobody, Nobody);
         std::string trash = home + "/.local/share/Trash";
         std::filesystem::create_directories(trash + "/files");
         std::filesystem::create_directories(trash + "/info");
         // The folders were created by root, so each level is handed over by itself. The mode 0500
         // set afterwards still lets the owner list and enter "info", but not create a file in it.
         for (std::string path : {home + "/.local", home + "/.local/share", trash, trash + "/files", trash + "/info"})
             chown(path.c_str(), Nobody, Nobody);
         chmod((trash + "/info").c_str(), 0500);
     },
     EACCES},
};

INSTANTIATE_TEST_SUITE_P(Users, UnprivilegedTest, ::testing::ValuesIn(unprivileged),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
