#pragma once

#include <vector>

namespace DspLib
{
/** Seeded pseudo-random numbers in [0, 1] from a chain of SHA-256 digests. Every random
    layout of the reverb (taps, allpass delays, line lengths, modulation) comes from here,
    so a seed always builds the same layout. Stateless; any thread. */
class ShaRandom
{
public:
    /** count values for seed (empty for count <= 0). Allocates the returned list. */
    static std::vector<double> Generate (long long seed, int count);

    /** Values of seed blended with those of ~seed: a (1 - crossSeed) + b crossSeed. Allocates. */
    static std::vector<double> Generate (long long seed, int count, double crossSeed);

    /** As Generate (seed, count, crossSeed), written to out[0 .. count-1]; allocates nothing,
        so it may run on the audio thread. */
    static void Generate (long long seed, int count, double crossSeed, double* out) noexcept;
};
} // namespace DspLib
