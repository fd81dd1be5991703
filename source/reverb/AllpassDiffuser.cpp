/*
 * Runs a cascade of modulated allpass stages whose delays, modulation rates and start phases all
 * come from one array of seed values. The constructor takes each stage's history ring and output
 * block from the arena, then seeds the stages. UpdateSeeds and SetDelay both end in
 * ApplyStageDelays, which scales each stage delay from the shared base delay. Process feeds the
 * block through the running stages in order, each reading the previous stage's output. When every
 * running stage falls due for its modulation update together, the work goes to InStepStages
 * instead.
 */
#include "AllpassDiffuser.h"
#include "InStepStages.h"

#include <algorithm>

#include <cmath>

namespace Verb
{
AllpassDiffuser::AllpassDiffuser (int rate, SampleArena& arena, const std::array<int, kStages>& ringSizes,
                                  int outputSize, DspLib::SeedCache* seeds) noexcept
    : sampleRate (rate), seedCache (seeds)
{
    for (size_t i = 0; i < stages.size(); ++i)
    {
        const int ring = ringSizes[i];
        // Each stage gets its own ring of the planned length plus its own output block, so chained
        // stages never overwrite each other's input.
        double* history = arena.Take (static_cast<size_t> (ring));
        double* out = arena.Take (static_cast<size_t> (outputSize));
        stages[i].Attach (history, ring, out, outputSize);
    }
    // The seed values must be filled before the rates below read them; this also sets the phases
    // and stage delays from the default base delay.
    UpdateSeeds();
    for (size_t i = 0; i < stages.size(); ++i)
        stages[i].modRate = (seedValues[16 + i] * kModSpread + kModSpreadFloor) * modRate / sampleRate;
}

void AllpassDiffuser::UpdateSeeds() noexcept
{
    // Fills all kSeedCount values from seed and crossSeed, through seedCache when one was given.
    DspLib::SeedCache::Fill (seedCache, seed, kSeedCount, crossSeed, seedValues.data());

    for (size_t i = 0; i < stages.size(); ++i)
    {
        auto& stage = stages[i];
        const double startValue = seedValues[24 + i];
        // Only the fractional part is used, so negative values wrap too. For example, -0.25 gives
        // 0.75, and 2.25 gives 0.25, which becomes a start phase of 0.255 plus eight updates'
        // worth of rate.
        const double fraction = startValue - std::floor (startValue);
        stage.modPhase = stage.modRate * kUpdateInterval + (fraction * kPhaseSpan + kPhaseFloor);
        // The phase is at most 0.99 plus the advance, so one fmod brings it back into one cycle.
        if (stage.modPhase > 1.0)
            stage.modPhase = std::fmod (stage.modPhase, 1.0);
        stage.UpdateModulation(); // still with the previous delay, as a running stage would
    }
    // Reseeding changes seedValues[0..7], so the stage delays must be derived again.
    ApplyStageDelays();
}

void AllpassDiffuser::SetDelay (int samples) noexcept
{
    delay = samples;
    ApplyStageDelays();
}

void AllpassDiffuser::ApplyStageDelays() noexcept
{
    // Each stage delay lies between 0.1 x delay and delay.
    for (size_t i = 0; i < stages.size(); ++i)
        stages[i].SetSampleDelay (static_cast<int> (delay * (std::pow (10.0, seedValues[i]) * kShortestStage)));
}

void AllpassDiffuser::Process (const double* input, int n) noexcept
{
    if (StagesInStep())
    {
        ProcessInStep (input, n);
        return;
    }
    const double* source = input;
    // n must not exceed any running stage's output size, since each stage writes n samples to its
    // output.
    for (int k = 0; k < stageCount; ++k)
    {
        auto& stage = stages[static_cast<size_t> (k)];
        if (stage.modulationEnabled)
            stage.ProcessWithMod (source, n);
        else
            stage.ProcessPlain (source, n);
        source = stage.output;
    }
}

bool AllpassDiffuser::StagesInStep() const noexcept
{
    // stages[0] always runs, because stageCount is at least 1, so it is a valid reference for the
    // others.
    const auto& first = stages[0];
    return std::all_of (stages.begin(), stages.begin() + stageCount,
                        [&first] (const ModulatedAllpass& stage)
                        {
                            // A counter below 0 would make a run longer than an update interval.
                            return stage.modulationEnabled && stage.interpolationEnabled
                                   && stage.samplesSinceUpdate >= 0
                                   && stage.samplesSinceUpdate == first.samplesSinceUpdate
                                   && stage.outputSize == first.outputSize;
                        });
}

void AllpassDiffuser::ProcessInStep (const double* input, int n) noexcept
{
    static_assert (kStages <= InStepStages::kMaxStages);
    auto& last = stages[static_cast<size_t> (stageCount - 1)];
    // The result lands in the last running stage's output, so Output() reads the same place on
    // either path.
    InStepStages::Process (stages.data(), stageCount, input, last.output, std::min (n, last.outputSize));
}

void AllpassDiffuser::ClearBuffers() noexcept
{
    for (auto& stage : stages)
        stage.ClearBuffers();
}

void AllpassDiffuser::ForgetHistory (int outputCount) noexcept
{
    for (auto& stage : stages)
        stage.ForgetHistory (outputCount);
}

void AllpassDiffuser::ZeroBeforeReads (int n) noexcept
{
    // Only the stages that Process() runs move on; the others read nothing.
    for (int k = 0; k < stageCount; ++k)
        stages[static_cast<size_t> (k)].ZeroBeforeReads (n);
}

int AllpassDiffuser::ZeroWhileIdle (int budget) noexcept
{
    int zeroed = 0;
    for (auto& stage : stages)
        zeroed += stage.ZeroWhileIdle (budget - zeroed);
    return zeroed;
}

bool AllpassDiffuser::HistoryPending() const noexcept
{
    // Checks all eight stages, not only the running ones, since idle stages may still hold
    // forgotten samples.
    return std::any_of (stages.begin(), stages.end(), [] (const auto& stage) { return stage.HistoryPending(); });
}

std::array<int, AllpassDiffuser::kStages> AllpassDiffuser::RequiredSizes() const noexcept
{
    std::array<int, kStages> sizes {};
    for (size_t i = 0; i < stages.size(); ++i)
        sizes[i] = stages[i].RequiredSize();
    return sizes;
}

size_t AllpassDiffuser::Bytes() const noexcept
{
    size_t samples = 0;
    for (const auto& stage : stages)
        samples += static_cast<size_t> (stage.bufferSize + stage.outputSize);
    // Counts all eight stages whatever stageCount is, since each stage holds its ring and output
    // whether it runs or not.
    return samples * sizeof (double);
}
} // namespace Verb
