#include "platform/Platform.h"

// The shell's own name for the place deleted items go to.
const char BannerNotice[] = "Moves files and folders to the Recycle Bin";
