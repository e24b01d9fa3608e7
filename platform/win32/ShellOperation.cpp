#include "platform/Platform.h"
#include "platform/win32/ShellErrors.h"

#undef SHFileOperationA

// FOF_WANTNUKEWARNING makes the shell ask before it would erase an item it
// cannot recycle; unasked or refused, it keeps the item and marks the
// request aborted, which is a failure here, never a success.
int RecycleShellOperation(LPSHFILEOPSTRUCTA request)
{
    SHFILEOPSTRUCTA guarded = *request;
    guarded.fFlags |= FOF_WANTNUKEWARNING;
    guarded.fAnyOperationsAborted = FALSE;
    int result = SHFileOperationA(&guarded);
    request->fAnyOperationsAborted = guarded.fAnyOperationsAborted;
    if (result != 0) {
        SetLastError(ShellResultToError(result));
        return result;
    }
    if (guarded.fAnyOperationsAborted) {
        SetLastError(ERROR_CANCELLED);
        return static_cast<int>(ERROR_CANCELLED);
    }
    return 0;
}
