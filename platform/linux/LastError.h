#pragma once

#include "platform/Platform.h"

// Each service that fails records its reason here, as Windows services do,
// so that later library calls cannot change it before the caller reads it.
void SetLastError(DWORD code);
