// The barrier between writing an info file and moving its item: after it,
// the file's contents reach stable storage no later than anything the
// process issues next, so a power cut can never leave a moved item whose
// info file reads as zeros.
#pragma once

#include <sys/types.h>

// True when waiting for the write-out of a file's data is barrier enough on
// the filesystem that holds `directory` (a descriptor of a folder on device
// `device`); false, and so the full flush, when that cannot be shown.
bool JournalOrdersWriteOut(int directory, dev_t device);

// The same, decided once per device for the rest of the run.
bool WriteOutIsDurable(int directory, dev_t device);

// 0 once the data written to `fd` is ordered before what follows; else the errno.
int Barrier(int fd, bool writeOutIsDurable);
