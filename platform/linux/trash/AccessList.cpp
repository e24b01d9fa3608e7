#include "platform/linux/trash/AccessList.h"

#include <linux/limits.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/linux/SystemCalls.h"

namespace {

// The kernel's layout of an access list: a version word, then entries of
// tag, permissions and id, all little-endian.
constexpr size_t AclHeaderSize = 4;
constexpr size_t AclEntrySize = 8;
constexpr uint32_t AclVersion = 2;
constexpr uint32_t AclNamedUser = 0x02;
constexpr uint32_t AclMask = 0x10;
constexpr uint32_t AclWrite = 0x02;

uint32_t LittleEndian(const unsigned char* bytes, size_t count)
{
    uint32_t number = 0;
    for (size_t byte = count; byte-- > 0;)
        number = number << 8 | bytes[byte];
    return number;
}

// A named user's write counts only as far as the mask, when there is one,
// lets it through. A list in a layout we do not know cannot be vouched for.
bool LetsAnotherUserWrite(const unsigned char* acl, size_t size)
{
    if (size < AclHeaderSize || (size - AclHeaderSize) % AclEntrySize != 0 || LittleEndian(acl, 4) != AclVersion)
        return true;
    bool userMayWrite = false;
    bool maskAllowsWrite = true;
    for (size_t at = AclHeaderSize; at < size; at += AclEntrySize) {
        uint32_t tag = LittleEndian(acl + at, 2);
        bool writes = (LittleEndian(acl + at + 2, 2) & AclWrite) != 0;
        if (tag == AclNamedUser)
            userMayWrite = userMayWrite || writes;
        else if (tag == AclMask)
            maskAllowsWrite = writes;
    }
    return userMayWrite && maskAllowsWrite;
}

}  // namespace

// The mode bits do not show what an access list grants. A folder without
// one, or on a filesystem that has none, is judged by its mode alone; a
// list that cannot be read is taken to grant the worst.
int CheckAccessList(int fd)
{
    std::vector<unsigned char> acl(XATTR_SIZE_MAX);
    ssize_t size = sys::fgetxattr(fd, "system.posix_acl_access", acl.data(), acl.size());
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    return LetsAnotherUserWrite(acl.data(), static_cast<size_t>(size)) ? EPERM : 0;
}
