#include <vector>

#include "platform/Platform.h"
#include "platform/win32/AnswerNo.h"
#include "platform/win32/ItemIdentity.h"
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

// A service that failed without a reason must still not read as success.
int FailForLastError()
{
    DWORD error = GetLastError();
    return Fail(error != ERROR_SUCCESS ? error : NotRecycled);
}

// The items are known before the request, so that the check after it asks
// about them and not about a look-alike name the system's lookup finds.
bool IdentifyAll(LPCSTR list, std::vector<ItemIdentity>& items)
{
    for (LPCSTR name = list; *name != '\0'; name += lstrlenA(name) + 1) {
        if (!IdentifyItems(name, items))
            return false;
    }
    return true;
}

// The shell can report success for an item it left in place (Wine's, after
// a Yes to erasing an item in a read-only folder), so its word is checked.
bool AnyItemRemains(const std::vector<ItemIdentity>& items)
{
    for (const ItemIdentity& item : items) {
        if (IsStillInPlace(item))
            return true;
    }
    return false;
}

}  // namespace

// FOF_WANTNUKEWARNING makes the shell ask before it would erase an item it
// cannot recycle, and we answer No: no request of ours erases anything, and
// none waits on a person. Unasked or refused, the shell keeps the item and
// marks the request aborted, which is a failure here, never a success.
// The shell's questions are owned by no window: an owner of another program
// is disabled for each question, and one that has stopped answering its
// messages would hold the run for ever.
int RecycleShellOperation(LPSHFILEOPSTRUCTA request)
{
    std::vector<ItemIdentity> items;
    if (!IdentifyAll(request->pFrom, items))
        return FailForLastError();
    SHFILEOPSTRUCTA guarded = *request;
    guarded.hwnd = nullptr;
    guarded.fFlags |= FOF_WANTNUKEWARNING;
    guarded.fAnyOperationsAborted = FALSE;
    if (!StartAnsweringNo())
        return FailForLastError();
    int result = SHFileOperationA(&guarded);
    bool asked = StopAnsweringNo();
    request->fAnyOperationsAborted = guarded.fAnyOperationsAborted;
    if (result != 0 && !asked)
        return Fail(ShellResultToError(result));
    if (asked || guarded.fAnyOperationsAborted || AnyItemRemains(items))
        return Fail(NotRecycled);
    return 0;
}
