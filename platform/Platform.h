// The services the command needs from the system, under their Windows names.
// The Windows build takes the real declarations from the toolchain; the Linux
// build declares the same names, types and constants itself and implements
// them over the FreeDesktop trash.
#pragma once

#if defined(_WIN32)
#include "win32/Win32Api.h"
#elif defined(__linux__)
#include "linux/LinuxApi.h"
#else
#error "binlo builds for Windows and for Linux only"
#endif

// Prepares the process before the entry routine looks at its arguments, and
// may replace them by the ones the command line splitting rules give.
void StartUp(int* argc, char*** argv);

// The notice after the version on the banner line, in the words the user's
// system has for the place the items go to.
extern const char BannerNotice[];
