/*
 * Finds mount points by path or by mount id in a parsed copy of /proc/self/mountinfo. Both lookups
 * go through LoadMountPoints, which reads the table on first use and keeps it until
 * ForgetMountPoints, so a mount made in between goes unnoticed. Failures come back as errno
 * values, 0 meaning success.
 */
#include "platform/linux/trash/MountPoints.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"

namespace {

struct MountPoint {
    uint64_t id;
    std::string path;
};

std::optional<std::vector<MountPoint>> mountPoints;

bool IsOctalEscape(const std::string& field, size_t at)
{
    // Three characters must follow the backslash, or the loop below would read past the end.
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
        // In "a\040b" the digits 040 are octal for 32, a blank; skipping 3 more characters lets
        // the loop go on at "b".
        if (IsOctalEscape(field, i)) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// A table read only in part would send items to the wrong trash, so a
// failed read is an error and not the end of the table.
int ReadWholeFile(const char* path, std::string* text)
{
    int fd = sys::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    ssize_t got;
    while ((got = sys::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        // An interrupted read also enters the loop, with got at -1, which must not be taken as a
        // length.
        if (got > 0)
            text->append(buffer, static_cast<size_t>(got));
    }
    // Taken before the close, which may change errno.
    int error = got < 0 ? errno : 0;
    sys::close(fd);
    return error;
}

// The first field of each line is the mount's id, the fifth its mount
// point, relative to our root.
int ReadMountPoints(std::vector<MountPoint>* points)
{
    std::string table;
    if (int error = ReadWholeFile("/proc/self/mountinfo", &table))
        return error;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point)
            points->push_back({std::strtoull(id.c_str(), nullptr, 10), Unescape(point)});
    }
    return 0;
}


int LoadMountPoints()
{
    if (mountPoints)
        return 0;
    std::vector<MountPoint> points;
    if (int error = ReadMountPoints(&points))
        return error;
    // Set only after a full read, so that a failure leaves nothing kept and the next call reads
    // again.
    mountPoints = std::move(points);
    return 0;
}

}  // namespace

int MountPointOf(const std::string& directory, std::string* mountPoint)
{
    if (int error = LoadMountPoints())
        return error;
    *mountPoint = "/";
    for (const MountPoint& point : *mountPoints) {
        // Starting from "/", only a longer match replaces the last: for /home/docs, a mount at
        // /home wins over the root, whatever their order in the table.
        if (point.path.size() > mountPoint->size() && IsWithin(directory, point.path))
            *mountPoint = point.path;
    }
    return 0;
}

int MountPointOfMount(uint64_t id, std::string* mountPoint)
{
    if (int error = LoadMountPoints())
        return error;
    for (const MountPoint& point : *mountPoints) {
        if (point.id == id) {
            *mountPoint = point.path;
            return 0;
        }
    }
    return ENOENT;
}

void ForgetMountPoints()
{
    mountPoints.reset();
}
