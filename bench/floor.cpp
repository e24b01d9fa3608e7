// The least a crash-safe FreeDesktop trash allows: per item one lstat, one
// exclusive create and write of a small info file, the barrier that puts its
// contents on disk before the move can get there (the same one binlo picks
// for the filesystem), one rename into files/, and one outcome line. The
// trash folders are prepared once; collisions, encoding and every safety
// check are left out. binlo is measured against this.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/trash/Barrier.h"

int main(int argc, char** argv)
{
    std::string trash = std::string(std::getenv("HOME")) + "/.local/share/Trash";
    mkdir((std::string(std::getenv("HOME")) + "/.local").c_str(), 0700);
    mkdir((std::string(std::getenv("HOME")) + "/.local/share").c_str(), 0700);
    mkdir(trash.c_str(), 0700);
    mkdir((trash + "/files").c_str(), 0700);
    mkdir((trash + "/info").c_str(), 0700);
    int files = open((trash + "/files").c_str(), O_RDONLY | O_DIRECTORY);
    int info = open((trash + "/info").c_str(), O_RDONLY | O_DIRECTORY);
    struct stat folder;
    if (fstat(info, &folder) != 0)
        return 1;
    bool writeOut = WriteOutIsDurable(info, folder.st_dev);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return 1;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat item;
        std::string base = std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i];
        std::string text = std::string("[Trash Info]\nPath=") + cwd + "/" + argv[i] +
                           "\nDeletionDate=2026-01-01T00:00:00\n";
        std::string line = std::string(argv[i]) + " ... Deleted(Moved)\n";
        int fd = -1;
        if (lstat(argv[i], &item) != 0 ||
            (fd = openat(info, (base + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)) < 0 ||
            write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            Barrier(fd, writeOut) != 0 || close(fd) != 0 ||
            renameat(AT_FDCWD, argv[i], files, base.c_str()) != 0) {
            line = std::string(argv[i]) + " ... OP-Faild\n";
            status = -1;
        }
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0)
            status = -1;
    }
    return status;
}
