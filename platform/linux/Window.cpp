#include "platform/Platform.h"

struct HWND__ {};

namespace {

HWND__ console;

}  // namespace

// There is no window system to ask; the console stands in as the owner.
HWND GetTopWindow(HWND)
{
    return &console;
}
