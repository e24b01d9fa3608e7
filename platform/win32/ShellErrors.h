#pragma once

#include <windows.h>

// The Win32 meaning of a non-zero result of the shell's file operation,
// whose own codes (the old DE_ values) overlap unrelated Win32 codes.
DWORD ShellResultToError(int result);
