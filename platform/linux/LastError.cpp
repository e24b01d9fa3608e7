/*
 * Keeps one code per thread, zero until set; reading it does not clear it.
 */
#include "platform/linux/LastError.h"

namespace {

thread_local DWORD lastError;

}  // namespace

void SetLastError(DWORD code)
{
    lastError = code;
}

DWORD GetLastError()
{
    return lastError;
}
