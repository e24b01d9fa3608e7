#include "platform/linux/trash/AccessList.h"

#include <endian.h>
#include <linux/limits.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/linux/SystemCalls.h"

namespace {

// The kernel's layout of an access list, as its headers give it: a header
// with the version, then entries of tag, permissions and id, all
// little-endian.
constexpr size_t AclHeaderSize = sizeof(posix_acl_xattr_header);
constexpr size_t AclEntrySize = sizeof(posix_acl_xattr_entry);

uint32_t VersionOf(const unsigned char* acl)
{
    posix_acl_xattr_header header;
    std::memcpy(&header, acl, sizeof header);
    return le32toh(header.a_version);
}

posix_acl_xattr_entry EntryAt(const unsigned char* acl, size_t at)
{
    posix_acl_xattr_entry entry;
    std::memcpy(&entry, acl + at, sizeof entry);
    entry.e_tag = le16toh(entry.e_tag);
    entry.e_perm = le16toh(entry.e_perm);
    return entry;
}

// A named user's write counts only as far as the mask, when there is one,
// lets it through. A list in a layout we do not know cannot be vouched for.
bool LetsAnotherUserWrite(const unsigned char* acl, size_t size)
{
    if (size < AclHeaderSize || (size - AclHeaderSize) % AclEntrySize != 0 || VersionOf(acl) != POSIX_ACL_XATTR_VERSION)
        return true;
    bool userMayWrite = false;
    bool maskAllowsWrite = true;
    for (size_t at = AclHeaderSize; at < size; at += AclEntrySize) {
        posix_acl_xattr_entry entry = EntryAt(acl, at);
        bool writes = (entry.e_perm & ACL_WRITE) != 0;
        if (entry.e_tag == ACL_USER)
            userMayWrite = userMayWrite || writes;
        else if (entry.e_tag == ACL_MASK)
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
