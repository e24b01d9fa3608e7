#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/win32/AnswerNo.h"
#include "platform/win32/ItemIdentity.h"
#include "platform/win32/ShellErrors.h"

namespace {

// What the line says for an item the shell could not recycle: the request
// is one the shell cannot carry out for it. Nobody cancelled anything.
constexpr DWORD NotRecycled = ERROR_NOT_SUPPORTED;

// A service that failed without a reason must still not read as success.
DWORD Reason(DWORD error)
{
    return error != ERROR_SUCCESS ? error : NotRecycled;
}

// FOF_WANTNUKEWARNING makes the shell ask before it would erase an item it
// cannot recycle, and we answer No: no request of ours erases anything, and
// none waits on a person. Unasked or refused, the shell keeps the item and
// marks the request aborted, which is a failure here, never a success. The
// item is named by its exact UTF-16 path, which a match of a pattern may
// need, and its question is owned by no window: an owner of another
// program is disabled for each question, and one that has stopped
// answering its messages would hold the run for ever. 0, or why the item
// is not in the Recycle Bin.
DWORD RecycleItem(const ItemIdentity& item, const SHFILEOPSTRUCTA& request, BOOL& aborted)
{
    if (item.unknownBecause != ERROR_SUCCESS)
        return item.unknownBecause;
    std::wstring list = item.path + L'\0';
    SHFILEOPSTRUCTW guarded = {};
    guarded.hwnd = nullptr;
    guarded.wFunc = request.wFunc;
    guarded.pFrom = list.c_str();
    guarded.fFlags = request.fFlags | FOF_WANTNUKEWARNING;
    if (!StartAnsweringNo())
        return Reason(GetLastError());
    int result = SHFileOperationW(&guarded);
    bool asked = StopAnsweringNo();
    aborted = aborted || guarded.fAnyOperationsAborted;
    if (result != 0 && !asked)
        return ShellResultToError(result);
    // The shell can report success for an item it left in place (Wine's,
    // after a Yes to erasing an item in a read-only folder), so its word is
    // checked, on the item itself rather than on whatever has its name now.
    if (asked || guarded.fAnyOperationsAborted || IsStillInPlace(item))
        return NotRecycled;
    return ERROR_SUCCESS;
}

}  // namespace

// Each item a name stands for, every match of a pattern among them, is
// known before anything moves and is its own request: the shell stops a
// request at the first item it cannot move, and a match that cannot be
// moved must not keep the others. The failure reported is the first.
int RecycleShellOperation(LPSHFILEOPSTRUCTA request)
{
    BOOL aborted = FALSE;
    DWORD failure = ERROR_SUCCESS;
    bool anyItem = false;
    for (LPCSTR name = request->pFrom; *name != '\0'; name += lstrlenA(name) + 1) {
        for (const ItemIdentity& item : IdentifyItems(name)) {
            anyItem = true;
            DWORD error = RecycleItem(item, *request, aborted);
            if (failure == ERROR_SUCCESS)
                failure = error;
        }
    }
    request->fAnyOperationsAborted = aborted;
    if (!anyItem)
        failure = ERROR_FILE_NOT_FOUND;
    SetLastError(failure);
    return static_cast<int>(failure);
}
