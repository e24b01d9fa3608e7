/*
 * Steps one 64-bit state shared by all callers and returns a scrambled copy of it.
 */
#include "platform/linux/trash/RandomTag.h"

#include <sys/random.h>
#include <unistd.h>

#include <ctime>

uint64_t NextRandom()
{
    static uint64_t state = [] {
        uint64_t seed = 0;
        // On failure the process id fills the upper half, so processes seeded in the same second
        // still differ.
        if (getrandom(&seed, sizeof seed, 0) != sizeof seed)
            seed = static_cast<uint64_t>(std::time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 32);
        return seed;
    }();
    // splitmix64: consecutive states give well-mixed outputs.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    // Each step is reversible, so different states never give equal numbers.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
