#include "platform/Platform.h"
#include "platform/win32/AnswerNo.h"
#include "platform/win32/ShellErrors.h"

#undef SHFileOperationA

namespace {

// What the line says for an item the shell could not recycle: the request
// is one the shell cannot carry out for it. Nobody cancelled anything.
constexpr DWORD NotRecycled = ERROR_NOT_SUPPORTED;

int Fail(DWORD error)
{
    SetLastError(error);
    return static_cast<int>(error);
}

// The shell can report success for an item it left in place (Wine's, after
// a Yes to erasing an item in a read-only folder), so its word is checked.
bool AnyItemRemains(LPCSTR list)
{
    for (LPCSTR name = list; *name != '\0'; name += lstrlenA(name) + 1) {
        if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES)
            return true;
    }
    return false;
}

}  // namespace

// FOF_WANTNUKEWARNING makes the shell ask before it would erase an item it
// cannot recycle, and we answer No: no request of ours erases anything, and
// none waits on a person. Unasked or refused, the shell keeps the item and
// marks the request aborted, which is a failure here, never a success.
int RecycleShellOperation(LPSHFILEOPSTRUCTA request)
{
    SHFILEOPSTRUCTA guarded = *request;
    guarded.fFlags |= FOF_WANTNUKEWARNING;
    guarded.fAnyOperationsAborted = FALSE;
    if (!StartAnsweringNo()) {
        DWORD error = GetLastError();
        return Fail(error != ERROR_SUCCESS ? error : NotRecycled);
    }
    int result = SHFileOperationA(&guarded);
    bool asked = StopAnsweringNo();
    request->fAnyOperationsAborted = guarded.fAnyOperationsAborted;
    if (result != 0 && !asked)
        return Fail(ShellResultToError(result));
    if (asked || guarded.fAnyOperationsAborted || AnyItemRemains(request->pFrom))
        return Fail(NotRecycled);
    return 0;
}
