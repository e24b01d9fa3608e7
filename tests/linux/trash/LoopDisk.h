// A private mount point for a filesystem of the test's choosing: a tmpfs or
// ramfs, or a fresh loop-mounted image.
#pragma once

#include <string>

#include "platform/linux/trash/Barrier.h"
#include "tests/linux/TempHome.h"

struct Filesystem {
    const char* title;
    const char* type;
    const char* mkfs;  // null for a filesystem in memory
    const char* options;
    BarrierKind kind;  // the barrier it needs
};

void PrintTo(const Filesystem& filesystem, std::ostream* out);

class LoopDisk : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mounts `filesystem` on disk_; returns why that is impossible, or "".
    std::string Mount(const Filesystem& filesystem);

    std::string disk_;
    bool mounted_ = false;
};
