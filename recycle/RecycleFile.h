#pragma once

#include "platform/Platform.h"

// Moves the named item to the Recycle Bin and finishes its transcript line.
// Returns 0 when it was moved, or found and skipped; -1 on every failure.
int RecycleFile(const char* name);

// Writes "(code) " and the system's text for the code.
void PrintLastError(DWORD code);
