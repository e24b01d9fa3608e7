#include "platform/Platform.h"

// Linux desktops, trash-cli and gio all call it the trash.
const char BannerNotice[] = "Moves files and folders to the trash";
