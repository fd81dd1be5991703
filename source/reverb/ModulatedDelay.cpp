#include "ModulatedDelay.h"
#include "WideVectorClones.h"

#include <cmath>

namespace Verb
{
ModulatedDelay::ModulatedDelay (double* delayStorage, int size, double* outputStorage, int outSize, int delay) noexcept
    : delayBuffer (delayStorage), output (outputStorage), outputSize (outSize), bufferSize (size), sampleDelay (delay)
{
    // The construction delay is a placeholder that the owner replaces before any audio is
    // written, so it is not recorded as a need of the layout.
    UpdateModulation();
    requiredSize = 0;
}

void ModulatedDelay::SetSampleDelay (int samples) noexcept
{
    sampleDelay = samples;
    NoteDemand();
}

void ModulatedDelay::SetModAmount (double samples) noexcept
{
    modAmount = samples;
    NoteDemand();
}

void ModulatedDelay::NoteDemand() noexcept
{
    // The read reaches trunc (sampleDelay + |modAmount|) + 1 samples back, and the sample
    // being written occupies one more slot.
    const double reach = sampleDelay + std::fabs (modAmount);
    const int needed = reach < 1.0e9 ? static_cast<int> (reach) + 2 : 1000000000; // 1e9: far beyond any plan
    requiredSize = std::max (requiredSize, needed);
}

int ModulatedDelay::Wrap (int position) const noexcept
{
    position %= bufferSize;
    return position < 0 ? position + bufferSize : position;
}

void ModulatedDelay::UpdateModulation() noexcept
{
    NoteDemand();
    double d = modAmount * FastSin::Get (modPhase) + sampleDelay;

    // A layout only holds the delays it was planned for; anything longer (or negative) is held
    // at the ring's ends so a read can never leave it.
    // Tap B reads trunc (d) + 1 samples back, which must stay below the ring length.
    if (! (d >= 0.0))
        d = 0.0;
    if (d >= bufferSize - 1)
        d = bufferSize - 2;

    const int K = static_cast<int> (d);
    gainA = 1.0 - (d - K);
    gainB = d - K;
    readIndexA = Wrap (writeIndex - K);
    readIndexB = Wrap (writeIndex - K - 1);
    samplesSinceUpdate = 0;
}

void ModulatedDelay::Process (const double* input, int n) noexcept
{
    // Sample by sample as ProcessSample, in runs between modulation updates: within a run the
    // taps only move on with the write position, so most runs go straight through the ring.
    n = std::min (n, outputSize);
    for (int i = 0; i < n;)
    {
        if (UpdateDue())
            AdvanceModulation();
        // A delay past its update (its counter beyond the interval) never updates again.
        const int run =
            samplesSinceUpdate < updateInterval ? std::min (n - i, updateInterval - samplesSinceUpdate) : n - i;
        if (RunsStraight (run))
        {
            RunStraight (input + i, output + i, run);
            i += run;
            continue;
        }
        for (const int end = i + run; i < end; ++i)
            output[i] = ProcessSample (input[i]);
    }
}

bool ModulatedDelay::RunsStraight (int run) const noexcept
{
    // No position may pass the ring's end, and no tap may read a slot that a later sample of
    // the run writes: with every position moving on by one per sample, tap p reads what
    // sample j' writes at sample j = j' - (p - writeIndex).
    const auto laterWriteReached = [this, run] (int tap) { return tap - writeIndex >= 1 && tap - writeIndex < run; };
    return std::max ({ writeIndex, readIndexA, readIndexB }) + run <= bufferSize && ! laterWriteReached (readIndexA)
           && ! laterWriteReached (readIndexB);
}

SELMO_WIDE_VECTOR_CLONES void ModulatedDelay::RunStraight (const double* input, double* out, int run) noexcept
{
    // Every write before every read gives what the samples one by one give: each read slot
    // is either written earlier in the run or not at all.
    std::copy (input, input + run, delayBuffer + writeIndex);
    const double* tapA = delayBuffer + readIndexA;
    const double* tapB = delayBuffer + readIndexB;
    for (int j = 0; j < run; ++j)
        out[j] = tapA[j] * gainA + tapB[j] * gainB;
    const auto movedOn = [this, run] (int position) { return position + run < bufferSize ? position + run : 0; };
    writeIndex = movedOn (writeIndex);
    readIndexA = movedOn (readIndexA);
    readIndexB = movedOn (readIndexB);
    samplesSinceUpdate += run;
}

void ModulatedDelay::ClearBuffers() noexcept
{
    std::fill (delayBuffer, delayBuffer + bufferSize, 0.0);
    std::fill (output, output + outputSize, 0.0);
}

void ModulatedDelay::ZeroBeforeReads (int n) noexcept
{
    if (! forgotten.Pending())
        return;
    // Taps read K and K + 1 samples behind the one just written: K as the taps stand now, and
    // whatever an update within the block can give, sampleDelay -+ modAmount held as
    // UpdateModulation holds it (one sample wider on each side, against any rounding).
    const int longest = bufferSize - 2;
    const int now = Wrap (writeIndex - readIndexA);
    int nearest = now, furthest = now;
    const double reach = std::fabs (modAmount);
    if (reach < 1.0e9)
    {
        const auto held = [longest] (double d) { return static_cast<int> (std::clamp (d, 0.0, (double) longest)); };
        nearest = std::min (nearest, held (sampleDelay - reach) - 1);
        furthest = std::max (furthest, held (sampleDelay + reach) + 1);
    }
    else
    {
        nearest = 0;
        furthest = longest;
    }
    forgotten.ZeroReachable (delayBuffer, bufferSize, writeIndex, 1, nearest, furthest + 1, n);
}
} // namespace Verb
