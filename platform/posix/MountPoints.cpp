/*
 * Tells on which mount point a directory lies. The first question reads the kernel's mount table
 * and keeps it; later ones search that copy for the longest mount point holding the directory,
 * until ForgetMountPoints drops it.
 */
#include "platform/posix/MountPoints.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <vector>

#include "platform/posix/Paths.h"
#include "platform/posix/SystemCalls.h"

namespace {

// Null means not read yet; an empty list was read and is not read again.
std::unique_ptr<std::vector<std::string>> mountPoints;

bool IsOctalEscape(const std::string& field, size_t at)
{
    // Three characters must follow the backslash, which also keeps the loop below inside the
    // field.
    if (field[at] != '\\' || at + 3 >= field.size())
        return false;
    for (size_t i = at + 1; i <= at + 3; ++i) {
        if (field[i] < '0' || field[i] > '7')
            return false;
    }
    return true;
}

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (IsOctalEscape(field, i)) {
            // "\040" is octal 40, that is 32, a blank; the loop's own step then passes the fourth
            // character.
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::string ReadWholeFile(const char* path)
{
    std::string text;
    int fd = sys::open(path, O_RDONLY | O_CLOEXEC);
    // An unreadable table counts as empty, so MountPointOf then answers "/".
    if (fd < 0)
        return text;
    char buffer[65536];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    sys::close(fd);
    return text;
}

// The fifth field of each line is the mount point, relative to our root.
std::vector<std::string> ReadMountPoints()
{
    std::vector<std::string> points;
    std::istringstream lines(ReadWholeFile("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point)
            points.push_back(Unescape(point));
    }
    return points;
}

}  // namespace

std::string MountPointOf(const std::string& directory)
{
    if (!mountPoints)
        mountPoints = std::make_unique<std::vector<std::string>>(ReadMountPoints());
    std::string best = "/";
    for (const std::string& point : *mountPoints) {
        // With "/", "/mnt" and "/mnt/usb" in the table, "/mnt/usb/a" yields "/mnt/usb", whatever
        // the order of the lines.
        if (point.size() > best.size() && IsWithin(directory, point))
            best = point;
    }
    return best;
}

void ForgetMountPoints()
{
    mountPoints.reset();
}
