// The switch state: set by the entry routine, read by the recycle routine.
#pragma once

#include "platform/Platform.h"

extern unsigned char SkipMode;
extern unsigned char FullPathMode;
extern HWND OwnerWindow;
