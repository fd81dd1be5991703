/*
 * Builds one feedback delay line from arena memory and clears or lazily forgets its state. The
 * constructor takes the delay's ring and output, then the diffuser's rings, then the tap block. It
 * sets default shelves and damping, seeds the diffuser, and then silences everything. ClearBuffers
 * and ForgetHistory both reset the filter states and the fed-back value along with the buffers.
 */
#include "DelayLine.h"

#include <algorithm>

namespace Verb
{
namespace
{
    constexpr int kPlaceholderDelay = 10000; // samples, replaced by the owner's line layout
    constexpr int kSingleSample = 1; // the line feeds its delay one sample at a time
} // namespace

DelayLine::DelayLine (int sampleRate, SampleArena& arena, int delayRing,
                      const std::array<int, AllpassDiffuser::kStages>& stageRings, int blockSize,
                      DspLib::SeedCache* seeds) noexcept
    : delay (arena.Take (static_cast<size_t> (delayRing)), delayRing, arena.Take (kSingleSample), kSingleSample,
             kPlaceholderDelay)
    , diffuser (sampleRate, arena, stageRings, kSingleSample, seeds)
    , lowShelf (DspLib::Biquad::Kind::LowShelf, sampleRate)
    , highShelf (DspLib::Biquad::Kind::HighShelf, sampleRate)
    , output (arena.Take (static_cast<size_t> (blockSize)))
    , outputSize (blockSize)
{
    constexpr double kShelfGain = 0.1; // linear amplitude until the owner sets the shelves
    constexpr double kLowShelfHz = 20.0;
    constexpr double kHighShelfHz = 19000.0;
    constexpr double kDampingHz = 1000.0;

    // Amplitude 0.1 gives a far-end shelf gain of 0.01 until the owner sets real gains.
    lowShelf.SetGain (kShelfGain);
    lowShelf.slope = 1.0;
    lowShelf.frequency = kLowShelfHz;
    lowShelf.Update();
    highShelf.SetGain (kShelfGain);
    highShelf.slope = 1.0;
    highShelf.frequency = kHighShelfHz;
    highShelf.Update();

    // The rate is set before the cutoff, so the cutoff is applied at this line's rate.
    lowPass.sampleRate = sampleRate;
    lowPass.SetCutoff (kDampingHz);

    // Seeds the diffuser with seed 1 and cross seed 0; each UpdateSeeds also derives its stage
    // delays and phases again.
    diffuser.seed = 1;
    diffuser.UpdateSeeds();
    diffuser.crossSeed = 0.0;
    diffuser.UpdateSeeds();
    // Clearing comes last, so the filters, the output and lastOut all start from zero.
    ClearBuffers();
}

void DelayLine::ClearBuffers() noexcept
{
    delay.ClearBuffers();
    diffuser.ClearBuffers();
    ClearFilters();
    std::fill (output, output + outputSize, 0.0);
}

void DelayLine::ForgetHistory (int outputCount) noexcept
{
    delay.ForgetHistory (outputCount);
    diffuser.ForgetHistory (outputCount);
    ClearFilters();
    // Only the first outputCount samples are zeroed, not the whole tap block.
    ZeroWrittenOutput (output, outputSize, outputCount);
}

void DelayLine::ZeroBeforeReads (int n) noexcept
{
    // The delay runs every sample; the diffuser only when it is on (either tap order).
    delay.ZeroBeforeReads (n);
    if (diffuserEnabled)
        diffuser.ZeroBeforeReads (n);
}

void DelayLine::ClearFilters() noexcept
{
    lowShelf.Clear();
    highShelf.Clear();
    lowPass.Clear();
    lastOut = 0.0;
}

size_t DelayLine::Bytes() const noexcept
{
    // This counts the delay ring, its one-sample output and the tap block, then adds the
    // diffuser's own count.
    const auto samples = static_cast<size_t> (delay.bufferSize + delay.outputSize + outputSize);
    return samples * sizeof (double) + diffuser.Bytes();
}
} // namespace Verb
