// Which directories lie above which, learnt by climbing ".." and kept for
// the run, so that items sharing a folder cost one climb between them.
#pragma once


#include "platform/linux/trash/Identity.h"

// Makes sure the directories above the one open as `fd`, believed to be
// `hint`, are known, and sets *directory to the identity found there.
int LoadAncestry(int fd, FileIdentity hint, FileIdentity* directory);

// True when `ancestor` is `directory` itself or lies above it; only for a
// directory whose ancestry is loaded.
bool IsAtOrBelow(FileIdentity directory, FileIdentity ancestor);

// A directory that we moved has another parent now.
void ForgetParentOf(FileIdentity moved);

void ForgetAncestry();
