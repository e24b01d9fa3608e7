#include "tests/linux/TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/LastError.h"
#include "platform/linux/Look.h"
#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Trash.h"

void TempHome::SetUp()
{
    char pattern[] = "/tmp/binlo-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(pattern, real), nullptr);
    root_ = real;
    home_ = root_ + "/home";
    work_ = root_ + "/work";
    mkdir(home_.c_str(), 0700);
    mkdir(work_.c_str(), 0700);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    char previous[PATH_MAX];
    previousDirectory_ = getcwd(previous, sizeof previous);
    ASSERT_EQ(chdir(work_.c_str()), 0);
    // What an earlier test in the same process left behind must not decide
    // this one: the trashes and mounts it learnt, its planned failures, and
    // the last-error code of its final call, and the folder it looked at.
    ForgetTrashesAndMounts();
    ForgetLook();
    ClearSystemCallFailures();
    SetLastError(0);
    // The run of the tests that takes old kernels' route.
    sys::HideMountIds(std::getenv("BINLO_TEST_HIDE_MOUNT_IDS") != nullptr);
}

void TempHome::TearDown()
{
    ClearSystemCallFailures();
    ForgetTrashesAndMounts();
    ForgetLook();
    if (chdir(previousDirectory_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previousDirectory_;
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::string TempHome::Work(const std::string& name) const
{
    return name.empty() ? work_ : work_ + "/" + name;
}

std::string TempHome::Trash(const std::string& name) const
{
    std::string trash = home_ + "/.local/share/Trash";
    return name.empty() ? trash : trash + "/" + name;
}

DWORD TempHome::Recycle(const std::string& path, FILEOP_FLAGS flags)
{
    std::string list = path + std::string(2, '\0');
    SHFILEOPSTRUCTA request{};
    request.hwnd = GetTopWindow(nullptr);
    request.wFunc = FO_DELETE;
    request.pFrom = list.c_str();
    request.fFlags = flags;
    SetLastError(0);
    int result = SHFileOperationA(&request);
    DWORD code = GetLastError();
    // A failure without its reason, or a reason left by a success, would
    // print a wrong line.
    EXPECT_EQ(result != 0, code != 0) << "result " << result << " with code " << code;
    return result == 0 ? 0 : code;
}

void TempHome::MakeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string TempHome::ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool TempHome::Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> TempHome::List(const std::string& directory)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
