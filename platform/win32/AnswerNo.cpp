#include "platform/win32/AnswerNo.h"

#include <windows.h>

namespace {

HHOOK hook = nullptr;
bool answered = false;
constexpr const char* OwnProcedure = "binlo.DialogProcedure";

bool IsDialogBox(HWND window)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0;
}

// The shell's questions are dialog boxes with a No button; a box with only
// OK is an error message, which is left to the user.
bool IsYesNoQuestion(HWND window)
{
    return IsDialogBox(window) && GetDlgItem(window, IDNO) != nullptr;
}

// Every choice made in a question, by a click, a key or a message, becomes
// No; so a Yes or a Yes to all that reaches the box before our own answer
// cannot erase anything.
LRESULT CALLBACK ChooseNo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto original = reinterpret_cast<WNDPROC>(GetPropA(window, OwnProcedure));
    if (message == WM_COMMAND && IsYesNoQuestion(window)) {
        answered = true;
        wParam = MAKEWPARAM(IDNO, BN_CLICKED);
        lParam = reinterpret_cast<LPARAM>(GetDlgItem(window, IDNO));
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(window, OwnProcedure);
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

void OverrideChoices(HWND window)
{
    LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    if (SetPropA(window, OwnProcedure, reinterpret_cast<HANDLE>(original)))
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChooseNo));
}

// A box is taken over as it is made, before anyone can see it, and answered
// as it is activated, before its message loop runs, so nobody waits on it.
LRESULT CALLBACK AnswerNo(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && IsDialogBox(window))
        OverrideChoices(window);
    if (code == HCBT_ACTIVATE && IsYesNoQuestion(window)) {
        answered = true;
        EndDialog(window, IDNO);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool StartAnsweringNo()
{
    answered = false;
    hook = SetWindowsHookExA(WH_CBT, AnswerNo, nullptr, GetCurrentThreadId());
    return hook != nullptr;
}

bool StopAnsweringNo()
{
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
    hook = nullptr;
    return answered;
}
