// Root-only tests mount filesystems of their own; this keeps those mounts
// inside the test process.
#pragma once

#include <string>

// The first call makes this test process's mounts private, so that nothing
// it mounts is seen outside it. Returns why that is impossible, or "".
std::string EnterPrivateMounts();
