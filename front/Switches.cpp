/*
 * Defines the switch state once; all zero or null until main assigns it.
 */
#include "front/Switches.h"

unsigned char SkipMode;
unsigned char FullPathMode;
HWND OwnerWindow;
