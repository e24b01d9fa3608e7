#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Identity.h"
#include "platform/linux/trash/MountPoints.h"
#include "platform/linux/trash/Trash.h"
#include "tests/linux/TempHome.h"
#include "tests/linux/trash/PrivateMounts.h"

namespace {

constexpr uid_t Nobody = 65534;
constexpr uint32_t Neighbour = 65533;

constexpr uint16_t AclUser = 0x02;
constexpr uint16_t AclGroup = 0x08;
constexpr uint16_t ReadExecute = 5;
constexpr uint16_t ReadWriteExecute = 7;

// Gives one other user or group `perm` on `path`, with the mask `mask`, in
// the layout the kernel keeps in system.posix_acl_access: a version word,
// then tag, permissions and id of each entry, little-endian, in tag order.
void GrantAnother(const std::string& path, uint16_t tag, uint16_t perm, uint16_t mask)
{
    struct Entry {
        uint16_t tag;
        uint16_t perm;
        uint32_t id;
    };
    constexpr uint32_t NoId = 0xffffffff;
    std::vector<Entry> entries = {{0x01, ReadWriteExecute, NoId}};
    if (tag == AclUser)
        entries.push_back({AclUser, perm, Neighbour});
    entries.push_back({0x04, ReadExecute, NoId});
    if (tag == AclGroup)
        entries.push_back({AclGroup, perm, Neighbour});
    entries.push_back({0x10, mask, NoId});
    entries.push_back({0x20, ReadExecute, NoId});
    std::string value;
    auto put = [&value](uint32_t number, int bytes) {
        for (int byte = 0; byte < bytes; ++byte)
            value += static_cast<char>((number >> (8 * byte)) & 0xff);
    };
    put(2, 4);
    for (const Entry& entry : entries) {
        put(entry.tag, 2);
        put(entry.perm, 2);
        put(entry.id, 4);
    }
    ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0), 0)
        << path << ": " << std::strerror(errno);
}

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
        std::string reason = EnterPrivateMounts();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        chmod(root_.c_str(), 0755);
        chmod(work_.c_str(), 0755);
        disk_ = root_ + "/disk";
        mkdir(disk_.c_str(), 0755);
        ASSERT_EQ(mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=4m,mode=0755"), 0) << std::strerror(errno);
        mounts_.push_back(disk_);
    }

    void TearDown() override
    {
        for (auto point = mounts_.rbegin(); point != mounts_.rend(); ++point)
            umount2(point->c_str(), MNT_DETACH);
        TempHome::TearDown();
    }

    std::string Disk(const std::string& name = "") const { return name.empty() ? disk_ : disk_ + "/" + name; }

    // The same, done by another user in a child process.
    DWORD RecycleAs(uid_t uid, const std::string& home, const std::string& path)
    {
        pid_t child = fork();
        if (child == 0) {
            ForgetTrashesAndMounts();
            setenv("HOME", home.c_str(), 1);
            if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)
                _exit(250);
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
    std::vector<std::string> mounts_;
};

TEST_F(FilesystemTest, MovesAnItemOnAnotherFilesystemIntoItsTopdirTrash)
{
    mkdir(Disk("sub").c_str(), 0755);
    MakeFile(Disk("sub/a.txt"), "on the disk\n");
    ASSERT_EQ(Recycle(Disk("sub/a.txt")), 0u);
    EXPECT_EQ(ReadFile(Disk(".Trash-0/files/a.txt")), "on the disk\n");
    std::string info = ReadFile(Disk(".Trash-0/info/a.txt.trashinfo"));
    EXPECT_EQ(info.substr(0, 27), "[Trash Info]\nPath=sub/a.txt");
    struct stat status;
    ASSERT_EQ(stat(Disk(".Trash-0").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // trash-cli finds it with its full original path and puts it back.
    EXPECT_NE(RunCommand("trash-list").find(" " + Disk("sub/a.txt") + "\n"), std::string::npos);
    RunCommand("echo 0 | trash-restore '" + Disk("sub/a.txt") + "' >/dev/null");
    EXPECT_EQ(ReadFile(Disk("sub/a.txt")), "on the disk\n");
}

// The mount table writes a blank, a tab and a backslash in a mount point as
// octal escapes; read literally, it would name no mount point for a USB
// stick at "/media/me/My Disk", and its items would depend on the climb
// that stands in where no table can be read.
TEST_F(FilesystemTest, FindsAMountPointWhoseNameTheMountTableEscapes)
{
    std::string stick = root_ + "/My Disk\tof\\mine";
    mkdir(stick.c_str(), 0755);
    ASSERT_EQ(mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=1m,mode=0755"), 0) << std::strerror(errno);
    mounts_.push_back(stick);
    ForgetMountPoints();
    std::string found;
    ASSERT_EQ(MountPointOf(stick + "/sub", &found), 0);
    EXPECT_EQ(found, stick);
    MountIdentity mount;
    FileIdentity identity;
    ASSERT_EQ(MountAndIdentityOf(AT_FDCWD, stick.c_str(), 0, &mount, &identity), 0);
    if (mount.hasId) {
        ASSERT_EQ(MountPointOfMount(mount.id, &found), 0);
        EXPECT_EQ(found, stick);
    }
    MakeFile(stick + "/a.txt", "on the stick\n");
    ASSERT_EQ(Recycle(stick + "/a.txt"), 0u);
    EXPECT_EQ(ReadFile(stick + "/.Trash-0/files/a.txt"), "on the stick\n");
    EXPECT_EQ(ReadFile(stick + "/.Trash-0/info/a.txt.trashinfo").substr(0, 24), "[Trash Info]\nPath=a.txt\n");
}

struct SharedTrashCase {
    const char* title;
    void (*plant)(const std::string& disk);
    const char* expectedTrash;
};

void PrintTo(const SharedTrashCase& row, std::ostream* out)
{
    *out << row.title;
}

// Each row plants its folders on a fresh disk, so that none sees the trash
// an earlier row prepared.
class SharedTrashTest : public FilesystemTest, public ::testing::WithParamInterface<SharedTrashCase> {};

TEST_P(SharedTrashTest, UsesTheSharedTrashOnlyWhenItIsAStickyRealDirectory)
{
    GetParam().plant(disk_);
    MakeFile(Disk("item"), GetParam().title);
    ASSERT_EQ(Recycle(Disk("item")), 0u);
    EXPECT_EQ(ReadFile(Disk(std::string(GetParam().expectedTrash) + "/files/item")), GetParam().title);
    EXPECT_EQ(List(Disk("elsewhere")), std::vector<std::string>{});
}

const SharedTrashCase sharedTrashCases[] = {
    {"Sticky", [](const std::string& d) { mkdir((d + "/.Trash").c_str(), 01777); }, ".Trash/0"},
    {"NotSticky", [](const std::string& d) { mkdir((d + "/.Trash").c_str(), 0777); }, ".Trash-0"},
    {"ALinkToAStickyFolder",
     [](const std::string& d) {
         mkdir((d + "/elsewhere").c_str(), 01777);
         symlink("elsewhere", (d + "/.Trash").c_str());
     },
     ".Trash-0"},
    {"ItsUidFolderSomeoneElses",
     [](const std::string& d) {
         mkdir((d + "/.Trash").c_str(), 01777);
         mkdir((d + "/.Trash/0").c_str(), 0700);
         chown((d + "/.Trash/0").c_str(), Nobody, Nobody);
     },
     ".Trash-0"},
    {"ItsUidFolderWritableByOthers",
     [](const std::string& d) {
         mkdir((d + "/.Trash").c_str(), 01777);
         mkdir((d + "/.Trash/0").c_str(), 0700);
         chmod((d + "/.Trash/0").c_str(), 0777);
     },
     ".Trash-0"},
};

INSTANTIATE_TEST_SUITE_P(Planted, SharedTrashTest, ::testing::ValuesIn(sharedTrashCases),
                         [](const auto& row) { return std::string(row.param.title); });

struct UnusableTrashCase {
    const char* title;
    void (*plant)(const std::string& disk);
    int error;
};

void PrintTo(const UnusableTrashCase& row, std::ostream* out)
{
    *out << row.title;
}

class UnusableTrashTest : public FilesystemTest, public ::testing::WithParamInterface<UnusableTrashCase> {};

// When no trash of that filesystem can be used safely, the item is refused
// and stays: it is never copied elsewhere nor erased.
TEST_P(UnusableTrashTest, RefusesAnItemWhenNoTrashOfItsFilesystemIsUsable)
{
    GetParam().plant(disk_);
    MakeFile(Disk("item"), "stays");
    EXPECT_EQ(Recycle(Disk("item")), static_cast<DWORD>(GetParam().error));
    EXPECT_EQ(ReadFile(Disk("item")), "stays");
    EXPECT_EQ(List(Disk("target")), std::vector<std::string>{});
    EXPECT_FALSE(Exists(Disk(".Trash-0/files/item")));
}

const UnusableTrashCase unusableTrashCases[] = {
    {"APlantedLink",
     [](const std::string& d) {
         mkdir((d + "/target").c_str(), 0700);
         symlink("target", (d + "/.Trash-0").c_str());
     },
     ENOTDIR},
    {"SomeoneElsesFolder",
     [](const std::string& d) {
         mkdir((d + "/.Trash-0").c_str(), 0700);
         chown((d + "/.Trash-0").c_str(), Nobody, Nobody);
     },
     EPERM},
    {"AFileInItsPlace", [](const std::string& d) { TempHome::MakeFile(d + "/.Trash-0"); }, ENOTDIR},
    {"AFolderOthersMayWriteTo",
     [](const std::string& d) {
         mkdir((d + "/.Trash-0").c_str(), 0700);
         chmod((d + "/.Trash-0").c_str(), 0703);
     },
     EPERM},
    {"ItsInfoFolderOthersMayWriteTo",
     [](const std::string& d) {
         std::filesystem::create_directories(d + "/.Trash-0/files");
         std::filesystem::create_directories(d + "/.Trash-0/info");
         chmod((d + "/.Trash-0/info").c_str(), 0777);
     },
     EPERM},
    {"ItsFilesFolderSomeoneElses",
     [](const std::string& d) {
         std::filesystem::create_directories(d + "/.Trash-0/files");
         chown((d + "/.Trash-0/files").c_str(), Nobody, Nobody);
     },
     EPERM},
    {"AFolderAnotherUserMayWriteToByItsAccessList",
     [](const std::string& d) {
         mkdir((d + "/.Trash-0").c_str(), 0700);
         GrantAnother(d + "/.Trash-0", AclUser, ReadWriteExecute, ReadWriteExecute);
     },
     EPERM},
    {"ItsFilesFolderAnotherUserMayWriteToByItsAccessList",
     [](const std::string& d) {
         std::filesystem::create_directories(d + "/.Trash-0/files");
         GrantAnother(d + "/.Trash-0/files", AclUser, ReadWriteExecute, ReadWriteExecute);
     },
     EPERM},
    {"ItsInfoFolderAnotherUserMayWriteToByItsAccessList",
     [](const std::string& d) {
         std::filesystem::create_directories(d + "/.Trash-0/info");
         GrantAnother(d + "/.Trash-0/info", AclUser, ReadWriteExecute, ReadWriteExecute);
     },
     EPERM},
};

INSTANTIATE_TEST_SUITE_P(Planted, UnusableTrashTest, ::testing::ValuesIn(unusableTrashCases),
                         [](const auto& row) { return std::string(row.param.title); });

// An access list is harmless when no other user may write through it: a
// group's write is allowed as the group bits are, and the mask caps a user's.
TEST_F(FilesystemTest, UsesATrashWhoseAccessListLetsNoOtherUserWrite)
{
    struct Case {
        const char* title;
        uint16_t tag;
        uint16_t perm;
        uint16_t mask;
    };
    const Case cases[] = {
        {"a named group may write", AclGroup, ReadWriteExecute, ReadWriteExecute},
        {"a named user may only read", AclUser, ReadExecute, ReadWriteExecute},
        {"a named user's write masked off", AclUser, ReadWriteExecute, ReadExecute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove_all(Disk(".Trash-0"));
        ForgetTrashesAndMounts();
        for (const char* folder : {"/files", "/info"})
            std::filesystem::create_directories(Disk(".Trash-0") + folder);
        for (const char* folder : {"", "/files", "/info"})
            GrantAnother(Disk(".Trash-0") + folder, c.tag, c.perm, c.mask);
        MakeFile(Disk("item"), c.title);
        ASSERT_EQ(Recycle(Disk("item")), 0u);
        EXPECT_EQ(ReadFile(Disk(".Trash-0/files/item")), c.title);
    }
}

TEST_F(FilesystemTest, RefusesAnItemOnAReadOnlyFilesystem)
{
    MakeFile(Disk("item"), "stays");
    ASSERT_EQ(mount(nullptr, disk_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    EXPECT_EQ(Recycle(Disk("item")), static_cast<DWORD>(EROFS));
    EXPECT_EQ(ReadFile(Disk("item")), "stays");
}

TEST_F(FilesystemTest, LeavesNoInfoFileWhenTheFilesystemIsFull)
{
    MakeFile(Disk("first"));
    ASSERT_EQ(Recycle(Disk("first")), 0u);
    MakeFile(Disk("item"), "stays");
    {
        std::FILE* filler = std::fopen(Disk("filler").c_str(), "w");
        std::vector<char> block(65536, 'x');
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
    ASSERT_EQ(mount(Work("real").c_str(), Work("bound").c_str(), nullptr, MS_BIND, nullptr), 0);
    mounts_.push_back(Work("bound"));
    MakeFile(Work("seed"));
    ASSERT_EQ(Recycle(Work("seed")), 0u);
    MakeFile(Work("bound/item"), "bound");
    ASSERT_EQ(Recycle(Work("bound/item")), 0u);
    EXPECT_EQ(ReadFile(Work("real/.Trash-0/files/item")), "bound");
    EXPECT_EQ(ReadFile(Work("real/.Trash-0/info/item.trashinfo")).substr(0, 23), "[Trash Info]\nPath=item\n");
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{"seed.trashinfo"});
}

// Where the kernel cannot tell mounts apart by id, a bind mount is found
// only when the rename into the home trash fails across mounts: the item
// then goes to the trash of its own mount, and the home trash keeps no info
// file of it.
TEST_F(FilesystemTest, SendsAnItemWhoseRenameCrossesMountsToItsOwnTrash)
{
    std::string home = Disk("home");
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    ForgetTrashesAndMounts();
    MakeFile(Disk("item"), "mine");
    FailSystemCall(SystemCall::Renameat2, 1, EXDEV);
    ASSERT_EQ(Recycle(Disk("item")), 0u);
    EXPECT_EQ(ReadFile(Disk(".Trash-0/files/item")), "mine");
    EXPECT_EQ(ReadFile(Disk(".Trash-0/info/item.trashinfo")).substr(0, 23), "[Trash Info]\nPath=item\n");
    EXPECT_EQ(List(home + "/.local/share/Trash/info"), std::vector<std::string>{});
}

// Through a bind mount the trash has other names but the same identity; the
// renames cross mounts, and no check on path strings would see the trash.
TEST_F(FilesystemTest, RefusesTheTrashAndItsAncestorsThroughABindMountOfTheHome)
{
    MakeFile(Work("a"), "a");
    ASSERT_EQ(Recycle(Work("a")), 0u);
    std::string alias = root_ + "/alias";
    mkdir(alias.c_str(), 0755);
    ASSERT_EQ(mount(home_.c_str(), alias.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    mounts_.push_back(alias);
    struct Case {
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"/.local/share/Trash/files", "a"}, {"/.local/share/Trash/info", "a.trashinfo"},
        {"/.local/share/Trash", "files"},   {"", ".local"},
        {"/.local/share", "Trash"},         {"/.local", "share/Trash/files/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " " + c.name);
        ASSERT_EQ(chdir((alias + c.directory).c_str()), 0);
        EXPECT_EQ(Recycle(c.name), static_cast<DWORD>(EINVAL));
    }
    ASSERT_EQ(chdir(work_.c_str()), 0);
    EXPECT_EQ(ReadFile(Trash("files/a")), "a");
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{"a.trashinfo"});
    EXPECT_EQ(List(home_), std::vector<std::string>{".local"});
}

// The mount table is read once per run, so a filesystem mounted since
// must not send its items to the trash of the one it was mounted on.
TEST_F(FilesystemTest, FindsTheTrashOfAFilesystemMountedDuringTheRun)
{
    MakeFile(Disk("first"), "first");
    ASSERT_EQ(Recycle(Disk("first")), 0u);
    ASSERT_EQ(mkdir(Disk("late").c_str(), 0755), 0);
    ASSERT_EQ(mount("tmpfs", Disk("late").c_str(), "tmpfs", 0, "size=1m,mode=0755"), 0) << std::strerror(errno);
    mounts_.push_back(Disk("late"));
    MakeFile(Disk("late/second"), "second");
    ASSERT_EQ(Recycle(Disk("late/second")), 0u);
    EXPECT_EQ(ReadFile(Disk("late/.Trash-0/files/second")), "second");
    EXPECT_EQ(List(Disk(".Trash-0/files")), std::vector<std::string>{"first"});
}

// A mount point hidden under a later mount is still in the mount table, and
// its path then names a folder of the mount on top: the trash is that of
// the mount the item's folder is on, found by the mount and not the path.
TEST_F(FilesystemTest, FindsTheTopOfTheMountOverAHiddenMountPoint)
{
    std::string lower = Disk("m");
    for (const std::string& step : {std::string("m"), std::string("m/a")}) {
        ASSERT_EQ(mkdir(Disk(step).c_str(), 0755), 0);
        ASSERT_EQ(mount("tmpfs", Disk(step).c_str(), "tmpfs", 0, "size=1m,mode=0755"), 0) << std::strerror(errno);
        mounts_.push_back(Disk(step));
    }
    ASSERT_EQ(mount("tmpfs", lower.c_str(), "tmpfs", 0, "size=1m,mode=0755"), 0) << std::strerror(errno);
    mounts_.push_back(lower);
    ASSERT_EQ(mkdir(Disk("m/a").c_str(), 0755), 0);
    MakeFile(Disk("m/a/x"), "x");
    ASSERT_EQ(Recycle(Disk("m/a/x")), 0u);
    EXPECT_EQ(ReadFile(Disk("m/.Trash-0/files/x")), "x");
    EXPECT_FALSE(Exists(Disk("m/a/.Trash-0")));
}

// The current folder may lie on a mount that a later mount covers. A
// relative name is then the entry of the current folder itself, however its
// path now reads. The top of its filesystem cannot be reached (".." into it
// goes on into the mount on top), so it has no trash and stays; the covering
// mount's entry of that path is never taken for it.
TEST_F(FilesystemTest, NeverTakesTheCoveringMountsEntryForTheCurrentFolders)
{
    ASSERT_EQ(mkdir(Disk("proj").c_str(), 0755), 0);
    MakeFile(Disk("proj/notes.txt"), "named");
    ASSERT_EQ(chdir(Disk("proj").c_str()), 0);
    ASSERT_EQ(mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=1m,mode=0755"), 0) << std::strerror(errno);
    mounts_.push_back(disk_);
    ASSERT_EQ(mkdir(Disk("proj").c_str(), 0755), 0);
    MakeFile(Disk("proj/notes.txt"), "covering");
    char path[512];
    LPSTR filePart = nullptr;
    ASSERT_GT(GetFullPathNameA("notes.txt", 510, path, &filePart), 0u);
    EXPECT_EQ(std::string(path), Disk("proj/notes.txt"));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(Recycle(path), static_cast<DWORD>(EXDEV));
    EXPECT_EQ(ReadFile("notes.txt"), "named");
    EXPECT_EQ(List("."), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(List(Disk()), std::vector<std::string>{"proj"});
    EXPECT_EQ(List(Disk("proj")), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(ReadFile(Disk("proj/notes.txt")), "covering");
}

// An info/ on a filesystem of its own is not ordered with the moves into
// files/, and vanishes with its mount: such a trash is not used.
TEST_F(FilesystemTest, RefusesATrashWhoseInfoFolderIsAnotherFilesystem)
{
    MakeFile(Work("seed"));
    ASSERT_EQ(Recycle(Work("seed")), 0u);
    ForgetTrashesAndMounts();
    ASSERT_EQ(mount("tmpfs", Trash("info").c_str(), "tmpfs", 0, "size=1m,mode=0700"), 0) << std::strerror(errno);
    mounts_.push_back(Trash("info"));
    MakeFile(Work("a"), "a");
    EXPECT_EQ(Recycle(Work("a")), static_cast<DWORD>(EXDEV));
    EXPECT_EQ(ReadFile(Work("a")), "a");
    EXPECT_EQ(List(Trash("files")), std::vector<std::string>{"seed"});
}

// Climbing ".." from the root of a bind mount of files/ or info/ leaves the
// trash's tree, so what lies in them must be known by those folders too.
TEST_F(FilesystemTest, RefusesWhatIsInTheTrashThroughABindMountOfFilesOrInfo)
{
    MakeFile(Work("a"), "a");
    ASSERT_EQ(Recycle(Work("a")), 0u);
    for (const char* folder : {"files", "info"}) {
        std::string alias = root_ + "/" + folder + "-alias";
        mkdir(alias.c_str(), 0755);
        ASSERT_EQ(mount(Trash(folder).c_str(), alias.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        mounts_.push_back(alias);
    }
    EXPECT_EQ(Recycle(root_ + "/files-alias/a"), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(Recycle(root_ + "/info-alias/a.trashinfo"), static_cast<DWORD>(EINVAL));
    // The aliases themselves are files/ and info/ by their identity.
    EXPECT_EQ(Recycle(root_ + "/files-alias"), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(Recycle(root_ + "/info-alias"), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Trash("files/a")), "a");
    EXPECT_EQ(List(Trash("files")), std::vector<std::string>{"a"});
    EXPECT_EQ(List(Trash("info")), std::vector<std::string>{"a.trashinfo"});
}

// A trash of ours that this run did not choose, such as an older
// .Trash-$uid beside a sticky .Trash made since, is a trash all the same:
// neither it nor what it holds goes into another trash.
TEST_F(FilesystemTest, RefusesAnotherTrashOfOursOnTheSameFilesystem)
{
    MakeFile(Disk("old"), "old");
    ASSERT_EQ(Recycle(Disk("old")), 0u);
    ForgetTrashesAndMounts();
    mkdir(Disk(".Trash").c_str(), 01777);
    chmod(Disk(".Trash").c_str(), 01777);
    MakeFile(Disk("new"), "new");
    ASSERT_EQ(Recycle(Disk("new")), 0u);
    ASSERT_TRUE(Exists(Disk(".Trash/0/files/new")));
    EXPECT_EQ(Recycle(Disk(".Trash-0/files/old")), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(Recycle(Disk(".Trash-0")), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Disk(".Trash-0/files/old")), "old");
    EXPECT_EQ(List(Disk(".Trash/0/files")), std::vector<std::string>{"new"});
    // The same holds when the home trash would take them.
    ForgetTrashesAndMounts();
    std::string home = Disk("home");
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(Recycle(Disk(".Trash-0/files/old")), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(Recycle(Disk(".Trash-0")), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(ReadFile(Disk(".Trash-0/files/old")), "old");
}

TEST_F(FilesystemTest, RefusesTheCurrentFolderByAnyMountOfIt)
{
    std::string alias = root_ + "/alias";
    mkdir(alias.c_str(), 0755);
    ASSERT_EQ(mount(root_.c_str(), alias.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    mounts_.push_back(alias);
    EXPECT_EQ(Recycle(alias + "/work"), static_cast<DWORD>(EBUSY));
    EXPECT_EQ(Recycle(alias), static_cast<DWORD>(EBUSY));
    EXPECT_TRUE(Exists(work_));
}

struct SpoiltHomeCase {
    const char* title;
    void (*spoil)(const std::string& home);
};

void PrintTo(const SpoiltHomeCase& row, std::ostream* out)
{
    *out << row.title;
}

class SpoiltHomeTest : public FilesystemTest, public ::testing::WithParamInterface<SpoiltHomeCase> {};

// The home trash is only for items on its own mount: a home that cannot
// take items must not stand in the way of one elsewhere, nor gain a trash.
TEST_P(SpoiltHomeTest, SendsAnItemElsewhereToItsOwnTrashWhateverTheHome)
{
    std::string home = root_ + "/spoilt-home";
    mkdir(home.c_str(), 0700);
    GetParam().spoil(home);
    mounts_.push_back(home);
    setenv("HOME", home.c_str(), 1);
    ForgetTrashesAndMounts();
    MakeFile(Disk("item"), GetParam().title);
    EXPECT_EQ(Recycle(Disk("item")), 0u);
    EXPECT_EQ(ReadFile(Disk(".Trash-0/files/item")), GetParam().title);
    EXPECT_FALSE(Exists(home + "/.local/share/Trash/info"));
}

const SpoiltHomeCase spoiltHomeCases[] = {
    {"Healthy", [](const std::string&) {}},
    {"AFileWhereLocalBelongs", [](const std::string& h) { TempHome::MakeFile(h + "/.local"); }},
    {"ReadOnly",
     [](const std::string& h) {
         mount("tmpfs", h.c_str(), "tmpfs", 0, "size=1m,mode=0700");
         mount(nullptr, h.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
     }},
    {"Missing", [](const std::string& h) { std::filesystem::remove_all(h); }},
    {"ATrashOthersMayWriteTo",
     [](const std::string& h) {
         std::filesystem::create_directories(h + "/.local/share/Trash/files");
         chmod((h + "/.local/share/Trash").c_str(), 0777);
     }},
};

INSTANTIATE_TEST_SUITE_P(Homes, SpoiltHomeTest, ::testing::ValuesIn(spoiltHomeCases),
                         [](const auto& row) { return std::string(row.param.title); });

// On an overlay whose layers lie on different filesystems, a file in the
// upper layer reports that layer's device and not its folder's.
TEST_F(FilesystemTest, KeepsAnItemOnAnOverlayHomeInTheHomeTrash)
{
    std::string upper = root_ + "/upper";
    std::string overlay = root_ + "/overlay";
    mkdir(upper.c_str(), 0755);
    mkdir(overlay.c_str(), 0755);
    ASSERT_EQ(mount("tmpfs", upper.c_str(), "tmpfs", 0, "size=4m,mode=0755"), 0);
    mounts_.push_back(upper);
    mkdir(Disk("lower").c_str(), 0755);
    mkdir((upper + "/data").c_str(), 0755);
    mkdir((upper + "/scratch").c_str(), 0755);
    std::string options = "lowerdir=" + Disk("lower") + ",upperdir=" + upper + "/data,workdir=" + upper + "/scratch";
    if (mount("overlay", overlay.c_str(), "overlay", 0, options.c_str()) != 0)
        GTEST_SKIP() << "no overlay filesystem: " << std::strerror(errno);
    mounts_.push_back(overlay);
    std::string home = overlay + "/home";
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    ForgetTrashesAndMounts();
    MakeFile(home + "/notes", "upper");
    ASSERT_EQ(Recycle(home + "/notes"), 0u);
    EXPECT_EQ(ReadFile(home + "/.local/share/Trash/files/notes"), "upper");
    EXPECT_FALSE(Exists(overlay + "/.Trash-0"));
}

// A mount point cannot be moved; the trash made for it must not stay behind.
TEST_F(FilesystemTest, LeavesNoTrashBehindForAMountPointThatCannotMove)
{
    mkdir(Disk("inner").c_str(), 0755);
    ASSERT_EQ(mount("tmpfs", Disk("inner").c_str(), "tmpfs", 0, "size=1m"), 0);
    mounts_.push_back(Disk("inner"));
    EXPECT_EQ(Recycle(Disk("inner")), static_cast<DWORD>(EBUSY));
    EXPECT_EQ(List(disk_), std::vector<std::string>{"inner"});
}

// A relative HOME is ignored like a relative XDG_DATA_HOME: the account's
// own home, here covered by a private tmpfs, takes its place.
TEST_F(FilesystemTest, UsesTheAccountsHomeForARelativeHome)
{
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    std::string accountHome = account->pw_dir;
    mkdir(accountHome.c_str(), 0700);
    ASSERT_EQ(mount("tmpfs", accountHome.c_str(), "tmpfs", 0, "size=1m,mode=0700"), 0) << std::strerror(errno);
    mounts_.push_back(accountHome);
    setenv("HOME", "rel", 1);
    ForgetTrashesAndMounts();
    MakeFile(accountHome + "/item", "mine");
    EXPECT_EQ(Recycle(accountHome + "/item"), 0u);
    EXPECT_EQ(ReadFile(accountHome + "/.local/share/Trash/files/item"), "mine");
    EXPECT_FALSE(Exists(Work("rel")));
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

class UnprivilegedTest : public FilesystemTest, public ::testing::WithParamInterface<Unprivileged> {};

// What another user may not move stays put, and that user's trash keeps no
// info file for it.
TEST_P(UnprivilegedTest, FailsAndLeavesTheItem)
{
    std::string home = NobodysHome();
    mkdir(Work("place").c_str(), 0755);
    MakeFile(Work("place/item"), "stays");
    GetParam().prepare(work_, home);
    EXPECT_EQ(RecycleAs(Nobody, home, Work("place/item")), static_cast<DWORD>(GetParam().error));
    EXPECT_EQ(ReadFile(Work("place/item")), "stays");
    ExpectNoInfoFiles(home + "/.local/share/Trash");
}

const Unprivileged unprivileged[] = {
    {"ParentNotWritable", [](const std::string&, const std::string&) {}, EACCES},
    {"StickyFolderOfAnother",
     [](const std::string& work, const std::string&) { chmod((work + "/place").c_str(), 01777); }, EPERM},
    {"InfoFolderNotWritable",
     [](const std::string& work, const std::string& home) {
         chown((work + "/place").c_str(), Nobody, Nobody);
         chown((work + "/place/item").c_str(), Nobody, Nobody);
         std::string trash = home + "/.local/share/Trash";
         std::filesystem::create_directories(trash + "/files");
         std::filesystem::create_directories(trash + "/info");
         for (std::string path : {home + "/.local", home + "/.local/share", trash, trash + "/files", trash + "/info"})
             chown(path.c_str(), Nobody, Nobody);
         chmod((trash + "/info").c_str(), 0500);
     },
     EACCES},
};

INSTANTIATE_TEST_SUITE_P(Users, UnprivilegedTest, ::testing::ValuesIn(unprivileged),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace

struct ForeignUidFolder {
    const char* title;
    mode_t mode;
    bool homeOnTheDisk;
    const char* expectedTrash;  // relative to the home or to the disk
};

void PrintTo(const ForeignUidFolder& row, std::ostream* out)
{
    *out << row.title;
}

class ForeignUidFolderTest : public FilesystemTest, public ::testing::WithParamInterface<ForeignUidFolder> {};

// Another user may make the folder of our uid in a sticky .Trash, readable
// by us or not. It is no trash of ours: an item on that filesystem goes to
// .Trash-$uid, and one bound for a home trash there goes to the home trash.
TEST_P(ForeignUidFolderTest, IsNoTrashOfOurs)
{
    chmod(disk_.c_str(), 01777);
    mkdir(Disk(".Trash").c_str(), 01777);
    std::string theirs = Disk(".Trash/" + std::to_string(Nobody));
    mkdir(theirs.c_str(), 0700);
    chmod(theirs.c_str(), GetParam().mode);
    chown(theirs.c_str(), Neighbour, Neighbour);
    std::string home = GetParam().homeOnTheDisk ? Disk("home") : NobodysHome();
    mkdir(home.c_str(), 0700);
    chown(home.c_str(), Nobody, Nobody);
    mkdir(Disk("sub").c_str(), 0755);
    MakeFile(Disk("sub/item"), "mine");
    chown(Disk("sub").c_str(), Nobody, Nobody);
    chown(Disk("sub/item").c_str(), Nobody, Nobody);
    EXPECT_EQ(RecycleAs(Nobody, home, Disk("sub/item")), 0u);
    std::string trash = (GetParam().homeOnTheDisk ? home : disk_) + "/" + GetParam().expectedTrash;
    EXPECT_EQ(ReadFile(trash + "/files/item"), "mine");
    EXPECT_EQ(List(theirs), std::vector<std::string>{});
}

const ForeignUidFolder foreignUidFolders[] = {
    {"Private", 0700, false, ".Trash-65534"},
    {"Closed", 0000, false, ".Trash-65534"},
    {"PrivateWithTheHomeOnTheDisk", 0700, true, ".local/share/Trash"},
    {"ClosedWithTheHomeOnTheDisk", 0000, true, ".local/share/Trash"},
};

INSTANTIATE_TEST_SUITE_P(Neighbours, ForeignUidFolderTest, ::testing::ValuesIn(foreignUidFolders),
                         [](const auto& row) { return std::string(row.param.title); });
