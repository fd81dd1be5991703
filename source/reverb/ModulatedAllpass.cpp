#include "ModulatedAllpass.h"

namespace Verb
{
void ModulatedAllpass::Attach (double* delayStorage, int size, double* outputStorage, int outSize) noexcept
{
    delayBuffer = delayStorage;
    bufferSize = size;
    output = outputStorage;
    outputSize = outSize;
    writeIndex = size - 1;
    plainDelay = std::clamp (sampleDelay, 0, bufferSize);
}

void ModulatedAllpass::SetSampleDelay (int samples) noexcept
{
    sampleDelay = samples;
    depthSettled = false;
    NoteDemand();
    // A nominal delay longer than the ring (a configuration the layout was not planned for)
    // is read at the ring's length, so the unmodulated read stays inside it.
    plainDelay = std::clamp (samples, 0, bufferSize);
}

void ModulatedAllpass::SetModAmount (double samples) noexcept
{
    modAmount = samples;
    depthSettled = false;
    NoteDemand();
}

void ModulatedAllpass::NoteDemand() noexcept
{
    // Tap B reads trunc (sampleDelay + |modAmount|) + 1 samples back.
    const double reach = sampleDelay + std::fabs (modAmount);
    const int needed = reach < 1.0e9 ? static_cast<int> (reach) + 2 : 1000000000; // 1e9: far beyond any plan
    requiredSize = std::max (requiredSize, needed);
    demandNoted = true;
}

void ModulatedAllpass::SettleDepth() noexcept
{
    // The setters record the depth and delay they set; only a cut depth, or the first
    // values of a stage never set, are new here.
    const bool cut = modAmount >= sampleDelay;
    if (cut)
        modAmount = sampleDelay - 1;
    if (cut || ! demandNoted)
        NoteDemand();
    depthSettled = true;
}

void ModulatedAllpass::ProcessWithMod (const double* input, int n) noexcept
{
    // Sample by sample as ProcessSampleWithMod, in runs between modulation updates: within a
    // run the taps only move on with the write position, so they are wrapped, not recomputed.
    n = std::min (n, outputSize);
    for (int i = 0; i < n;)
    {
        if (UpdateDue())
            AdvanceModulation();
        const int run = std::min (n - i, std::max (1, kUpdateInterval - samplesSinceUpdate));
        int tapA = Behind (delayA), tapB = Behind (delayB);
        if (interpolationEnabled && std::max ({ writeIndex, tapA, tapB }) + run < bufferSize)
        {
            // No position wraps within the run: straight through the ring.
            RunUnwrapped (input + i, output + i, run, tapA, tapB);
            i += run;
            samplesSinceUpdate += run;
            continue;
        }
        RunWrapped (input + i, output + i, run, tapA, tapB);
        i += run;
        samplesSinceUpdate += run;
    }
}

void ModulatedAllpass::RunInPlace (double* x, int run) noexcept
{
    int tapA = 0, tapB = 0;
    if (WholeRunApart (tapA, tapB) && run == kUpdateInterval)
    {
        RunWholeApart (delayBuffer + tapA, delayBuffer + tapB, delayBuffer + writeIndex, x);
        MoveOnByWholeRun();
        return;
    }
    RunWrapped (x, x, run, tapA, tapB);
    samplesSinceUpdate += run;
}

void ModulatedAllpass::RunWrapped (const double* input, double* out, int count, int tapA, int tapB) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        double r = delayBuffer[tapA];
        if (interpolationEnabled)
            r = r * gainA + delayBuffer[tapB] * gainB;
        const double v = feedback * r + input[i];
        delayBuffer[writeIndex] = v;
        out[i] = r - v * feedback;
        writeIndex = writeIndex + 1 >= bufferSize ? 0 : writeIndex + 1;
        tapA = tapA + 1 >= bufferSize ? 0 : tapA + 1;
        tapB = tapB + 1 >= bufferSize ? 0 : tapB + 1;
    }
}

void ModulatedAllpass::RunUnwrapped (const double* input, double* out, int count, int tapA, int tapB) noexcept
{
    const double* readA = delayBuffer + tapA;
    const double* readB = delayBuffer + tapB;
    double* write = delayBuffer + writeIndex;
    if (std::min (delayA, delayB) >= count)
        RunApart (readA, readB, write, input, out, count);
    else
        for (int i = 0; i < count; ++i)
            out[i] = Step (readA[i], readB[i], input[i], write[i]);
    writeIndex += count;
}

void ModulatedAllpass::ProcessPlain (const double* input, int n) noexcept
{
    n = std::min (n, outputSize);
    for (int i = 0; i < n; ++i)
        output[i] = ProcessSamplePlain (input[i]);
}

void ModulatedAllpass::ClearBuffers() noexcept
{
    std::fill (delayBuffer, delayBuffer + bufferSize, 0.0);
    std::fill (output, output + outputSize, 0.0);
}

void ModulatedAllpass::ZeroBeforeReads (int n) noexcept
{
    if (! forgotten.Pending())
        return;
    int newest = 0, oldest = 0;
    ReadReach (newest, oldest);
    forgotten.ZeroReachable (delayBuffer, bufferSize, writeIndex, 1, newest, oldest, n);
}

void ModulatedAllpass::ReadReach (int& newest, int& oldest) const noexcept
{
    // A distance of 0 reads the slot about to be written: the oldest sample in the ring.
    const auto age = [this] (int distance) { return distance > 0 ? distance : bufferSize; };
    if (! modulationEnabled)
    {
        newest = oldest = age (plainDelay);
        return;
    }

    // The taps as they stand now (B is one further back), and whatever an update within the
    // block can give: sampleDelay -+ the depth that UpdateModulation will use, one sample
    // wider on each side against any rounding.
    newest = std::min (age (delayA), delayB);
    oldest = std::max (age (delayA), delayB);
    const double depth = std::fabs (modAmount >= sampleDelay ? sampleDelay - 1.0 : modAmount);
    const double shortest = sampleDelay - depth, longest = sampleDelay + depth;
    if (! (depth < 1.0e9) || shortest < 2.0)
    {
        // The read may land on distance 0, the oldest sample: anything may be read.
        newest = 1;
        oldest = bufferSize;
        return;
    }
    newest = std::min (newest, static_cast<int> (std::min (shortest, (double) bufferSize)) - 1);
    oldest = std::max (oldest, static_cast<int> (std::min (longest, (double) bufferSize)) + 2);
}
} // namespace Verb
