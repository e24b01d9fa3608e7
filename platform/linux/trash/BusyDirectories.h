// The current directory and every directory above it are in use by this
// process and by the shell that started it, so none of them is ever moved.
#pragma once

#include "platform/linux/trash/Identity.h"

// Sets *busy when `item` is one of them; the chain is climbed once per run.
int IsBusyDirectory(FileIdentity item, bool* busy);

void ForgetBusyDirectories();
