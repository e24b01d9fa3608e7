#include "platform/win32/ShellErrors.h"

namespace {

struct ShellCode {
    int result;
    DWORD error;
};

// The shell's documented codes; any other result is already a Win32 code.
constexpr ShellCode ShellCodes[] = {
    {0x71, ERROR_INVALID_PARAMETER},     // DE_SAMEFILE
    {0x72, ERROR_INVALID_PARAMETER},     // DE_MANYSRC1DEST
    {0x73, ERROR_NOT_SAME_DEVICE},       // DE_DIFFDIR
    {0x74, ERROR_ACCESS_DENIED},         // DE_ROOTDIR
    {0x75, ERROR_CANCELLED},             // DE_OPCANCELLED
    {0x76, ERROR_INVALID_PARAMETER},     // DE_DESTSUBTREE
    {0x78, ERROR_ACCESS_DENIED},         // DE_ACCESSDENIEDSRC
    {0x79, ERROR_FILENAME_EXCED_RANGE},  // DE_PATHTOODEEP
    {0x7A, ERROR_INVALID_PARAMETER},     // DE_MANYDEST
    {0x7C, ERROR_PATH_NOT_FOUND},        // DE_INVALIDFILES
    {0x7D, ERROR_INVALID_PARAMETER},     // DE_DESTSAMETREE
    {0x7E, ERROR_ALREADY_EXISTS},        // DE_FLDDESTISFILE
    {0x80, ERROR_ALREADY_EXISTS},        // DE_FILEDESTISFLD
    {0x81, ERROR_FILENAME_EXCED_RANGE},  // DE_FILENAMETOOLONG
    {0x82, ERROR_WRITE_PROTECT},         // DE_DEST_IS_CDROM
    {0x83, ERROR_WRITE_PROTECT},         // DE_DEST_IS_DVD
    {0x84, ERROR_WRITE_PROTECT},         // DE_DEST_IS_CDRECORD
    {0x85, ERROR_FILE_TOO_LARGE},        // DE_FILE_TOO_LARGE
    {0x86, ERROR_WRITE_PROTECT},         // DE_SRC_IS_CDROM
    {0x87, ERROR_WRITE_PROTECT},         // DE_SRC_IS_DVD
    {0x88, ERROR_WRITE_PROTECT},         // DE_SRC_IS_CDRECORD
    {0xB7, ERROR_FILENAME_EXCED_RANGE},  // DE_ERROR_MAX
    {0x402, ERROR_GEN_FAILURE},          // an unknown error
};

constexpr int ErrorOnDestination = 0x10000;

}  // namespace

DWORD ShellResultToError(int result)
{
    int code = result & ~ErrorOnDestination;
    for (const ShellCode& known : ShellCodes) {
        if (known.result == code)
            return known.error;
    }
    return static_cast<DWORD>(code);
}
