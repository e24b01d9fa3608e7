// The random tags that tell apart the trash names of items that share a name.
#pragma once

#include <cstdint>

// The next random number, seeded once per run from the kernel.
uint64_t NextRandom();
