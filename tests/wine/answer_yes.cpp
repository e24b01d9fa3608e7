// Answers every dialog box on the desktop as a user at the screen would
// who always clicks Yes (or OK, where that is the only choice), until it is
// killed. Each click is logged with the box's title, so that a test can tell
// that a question was on the screen.
#include <windows.h>

#include <cstdio>

static BOOL CALLBACK ClickYes(HWND window, LPARAM)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    HWND button = GetDlgItem(window, IDYES);
    if (button == nullptr)
        button = GetDlgItem(window, IDOK);
    if (button == nullptr)
        return TRUE;
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    std::printf("clicked %s on \"%s\"\n", button == GetDlgItem(window, IDYES) ? "Yes" : "OK", title);
    std::fflush(stdout);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
    return TRUE;
}

int main()
{
    std::printf("answering\n");
    std::fflush(stdout);
    for (;;) {
        EnumWindows(ClickYes, 0);
        Sleep(10);
    }
}
