#pragma once

#include "PendingSilence.h"
#include "SampleArena.h"
#include "SeedCache.h"

#include <array>

namespace Verb
{
/** A seeded set of up to 50 taps over the recent input (one per channel, after the
    pre-delay). The history ring holds the longest planned tap span; tap sets are fixed-size
    arrays, so a new tap set never allocates. One channel's thread at a time. */
class MultitapDiffuser : public LazilyCleared<MultitapDiffuser>
{
public:
    static constexpr int kMaxTaps = 50;
    static constexpr int kSeedCount = 100; // gains read up to 2 x count - 1 of them

    /** History of historySize samples and block output of outputSize samples from the arena;
        seeds with the default seed (through seeds when given; it must outlive the diffuser)
        and computes the first tap set. */
    MultitapDiffuser (SampleArena& arena, int historySize, int outputSize, DspLib::SeedCache* seeds = nullptr) noexcept;

    /** Computes a tap set from count, lengthSamples, gain, decay and the seed values; it
        takes effect at the start of the next Process(). */
    void Update() noexcept;

    /** Regenerates the seed values from seed and crossSeed (then call Update()). */
    void Reseed() noexcept;

    /** Processes n samples (n <= the output size) from input into output. */
    void Process (const double* input, int n) noexcept;

    /** Zeroes history and output; taps and position are kept. */
    void ClearBuffers() noexcept;

    /** Call before n samples are processed: zeroes the forgotten samples their taps can read. */
    void ZeroBeforeReads (int n) noexcept;

    /** While the history does not run: zeroes up to budget forgotten samples; returns how many. */
    int ZeroWhileIdle (int budget) noexcept { return forgotten.ZeroAhead (buffer, bufferSize, writeIndex, -1, budget); }

    /** History length (samples) that every tap set so far would need. */
    int RequiredSize() const noexcept { return requiredSize; }

    /** Bytes of history and output used in the arena. */
    size_t Bytes() const noexcept { return static_cast<size_t> (bufferSize + outputSize) * sizeof (double); }

    double* buffer; /**< circular input history */
    double* output; /**< output of the last block */
    int bufferSize; /**< history length in samples */
    int outputSize; /**< output capacity in samples */
    int writeIndex = 0; /**< write position, counts downwards */
    std::array<double, kMaxTaps> pendingGains {};
    std::array<int, kMaxTaps> pendingPositions {};
    std::array<double, kSeedCount> seedValues {};
    int seed = 23456; /**< generator seed */
    double crossSeed = 0.0; /**< generator cross seed */
    int count = 1; /**< number of taps, 1..50 */
    double lengthSamples = 1.0; /**< span of the taps in samples */
    double gain = 1.0; /**< tap gain parameter */
    double decay = 0.0; /**< tap decay parameter */
    bool pendingUpdate = false;
    std::array<double, kMaxTaps> gains {};
    std::array<int, kMaxTaps> positions {};
    int activeCount = 1; /**< taps in use */

private:
    /** Sample by sample: each sample is written, then its taps are read. */
    void ProcessBySample (const double* input, int n) noexcept;
    /** The block written first, then each tap added over the whole block (same sums, same order). */
    void ProcessByTap (const double* input, int n) noexcept;
    static void AddTap (const double* newestFirst, double tapGain, double* sums, int count) noexcept;
    /** Adds K taps over count samples, in tap order per sample: one pass over the sums
        instead of K. */
    template <size_t K>
    static void AddTaps (const std::array<const double*, K>& newestFirst, const double* tapGains, double* sums,
                         int count) noexcept;
    /** Adds `together` (1 to 4) taps from tap d on, none of which passes slot 0 within the block. */
    void AddNeighbouringTaps (int d, int together, int first, int n) noexcept;
    static constexpr int kTapsPerPass = 4;
    /** Where tap d's run from ring slot first starts (its newest sample). */
    const double* TapStart (int d, int first) const noexcept;
    /** Adds tap d over n samples from ring slot first, in two parts where it passes slot 0. */
    void AddWrappedTap (int d, int first, int n) noexcept;

    DspLib::SeedCache* seedCache;
    int nearestPosition = 0, furthestPosition = 0; // of the taps in use
    int requiredSize = 0;
};
} // namespace Verb
