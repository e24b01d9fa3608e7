// A program whose window is on top of every other and has stopped answering
// its messages, as a hung program's is, until it is killed. It says "hung"
// once its window is on the screen.
#include <windows.h>

#include <cstdio>

int main()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "binlo.HungWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "hung", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 1;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    std::printf("hung\n");
    std::fflush(stdout);
    Sleep(INFINITE);
}
