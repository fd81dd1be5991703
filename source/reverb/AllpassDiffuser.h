#pragma once

#include "ModulatedAllpass.h"
#include "SampleArena.h"
#include "SeedCache.h"

#include <array>

namespace Verb
{
/** A cascade of eight modulated allpass stages with seeded delays, depths, rates and phases
    (the channel's early diffuser, and one inside each delay line). Audio history comes from
    the channel's arena, each stage sized to its planned longest delay.
    One channel's thread at a time; nothing here allocates after construction. */
class AllpassDiffuser
{
public:
    static constexpr int kStages = 8;
    static constexpr int kSeedCount = 32; // 8 delays, 8 depths, 8 rates, 8 phases
    /** Stage depths and rates are the base times 0.85 .. 1.15, spread by the seed values. */
    static constexpr double kModSpread = 0.3;
    static constexpr double kModSpreadFloor = 0.85;
    /** Stage start phases lie within 0.01 .. 0.99 of a cycle. */
    static constexpr double kPhaseSpan = 0.98;
    static constexpr double kPhaseFloor = 0.01;
    /** Stage delays are the base delay times 10^s / 10: between a tenth of it and all of it. */
    static constexpr double kShortestStage = 0.1;
    /** Samples between modulation updates, by which a stage's phase runs ahead when reseeded. */
    static constexpr double kUpdateInterval = 8.0;

    /** Builds the stages for sampleRate (Hz) with ringSizes[i] samples of history each and
        outputSize samples of block output, then seeds them; seed values come through seeds
        when given (it must outlive the diffuser). */
    AllpassDiffuser (int sampleRate, SampleArena& arena, const std::array<int, kStages>& ringSizes, int outputSize,
                     DspLib::SeedCache* seeds = nullptr) noexcept;

    /** Runs the first stageCount stages over n samples (n <= the output size); the result is Output(). */
    void Process (const double* input, int n) noexcept;

    /** One sample through the first stageCount stages. */
    double ProcessSample (double x) noexcept
    {
        for (int k = 0; k < stageCount; ++k)
        {
            auto& stage = stages[static_cast<size_t> (k)];
            x = stage.modulationEnabled ? stage.ProcessSampleWithMod (x) : stage.ProcessSamplePlain (x);
        }
        return x;
    }

    /** Output of the last running stage after Process(). */
    const double* Output() const noexcept { return stages[static_cast<size_t> (stageCount - 1)].output; }

    /** Regenerates the seed values from seed and crossSeed, moves each stage's phase, and
        derives the stage delays from delay. */
    void UpdateSeeds() noexcept;

    /** Sets the base delay (samples) and derives every stage delay from it. */
    void SetDelay (int samples) noexcept;

    /** Sets the number of running stages, held within 1..8. */
    void SetStageCount (int count) noexcept { stageCount = std::clamp (count, 1, kStages); }

    /** Zeroes every stage's history and output; layout and positions are kept. */
    void ClearBuffers() noexcept;

    /** Silences every stage lazily (see ModulatedAllpass::ForgetHistory). */
    void ForgetHistory (int outputCount) noexcept;
    /** Call before n samples are processed: zeroes what the running stages can read of their
        forgotten history. */
    void ZeroBeforeReads (int n) noexcept;
    /** While the diffuser does not run: zeroes up to budget forgotten samples of its stages;
        returns how many. */
    int ZeroWhileIdle (int budget) noexcept;
    /** True while a forgotten sample of some stage may still wait to be zeroed. */
    bool HistoryPending() const noexcept;

    /** Longest ring each stage has been asked for so far. */
    std::array<int, kStages> RequiredSizes() const noexcept;

    /** Bytes of audio history and output this diffuser uses in the arena. */
    size_t Bytes() const noexcept;

    int sampleRate; /**< Hz */
    std::array<ModulatedAllpass, kStages> stages;
    int delay = 100; /**< base delay in samples */
    double modRate = 0.0; /**< base modulation rate in Hz */
    std::array<double, kSeedCount> seedValues {};
    int seed = 23456; /**< generator seed */
    double crossSeed = 0.0; /**< generator cross seed */
    int stageCount = 1; /**< stages that run, 1..8 */

private:
    void ApplyStageDelays() noexcept;
    /** True when the running stages are all modulated and interpolated and fall due for
        their updates together, so that ProcessInStep can run them. */
    bool StagesInStep() const noexcept;
    /** Process() one run between updates at a time, every stage over the run in turn (InStepStages). */
    void ProcessInStep (const double* input, int n) noexcept;

    DspLib::SeedCache* seedCache;
};
} // namespace Verb
