#pragma once

#include "FastSin.h"
#include "PendingSilence.h"

#include <algorithm>
#include <cmath>

namespace Verb
{
/** One Schroeder allpass stage with a modulated, interpolated read (a stage of an allpass
    diffuser). Its ring lives in the channel's arena, sized to the stage's longest planned
    delay; the longest distance asked of it is recorded for planning.
    One channel's thread at a time. */
class ModulatedAllpass : public LazilyCleared<ModulatedAllpass>
{
public:
    static constexpr int kUpdateInterval = 8; // samples between modulation updates

    /** An unused stage; Attach() gives it storage. */
    ModulatedAllpass() noexcept = default;

    /** Uses delayStorage (size samples) as the ring and outputStorage (outSize) for block
        output; both zeroed, outliving the stage. The write position starts at the ring's end. */
    void Attach (double* delayStorage, int size, double* outputStorage, int outSize) noexcept;

    /** Sets the nominal delay in samples (taken up at the next modulation update). */
    void SetSampleDelay (int samples) noexcept;
    /** Sets the modulation depth in samples. */
    void SetModAmount (double samples) noexcept;

    /** Recomputes the two read distances and weights; a depth reaching the delay is cut to
        the delay minus one sample (stored), and a distance at or below 0 becomes 1. */
    void UpdateModulation() noexcept
    {
        SettleDepthIfChanged();

        double d = modAmount * FastSin::Get (modPhase) + sampleDelay;
        if (d <= 0.0)
            d = 1.0;
        // Held inside the ring for delays the layout was not planned for: tap B reads
        // trunc (d) + 1 samples back, at most the ring length.
        if (! (d < bufferSize))
            d = bufferSize - 1;

        delayA = static_cast<int> (d);
        delayB = delayA + 1;
        gainA = 1.0 - (d - delayA);
        gainB = d - delayA;
        samplesSinceUpdate = 0;
    }

    /** The part of UpdateModulation() that only a setter makes necessary: a depth reaching
        the delay is cut (and recorded), the first values of a stage never set are noted. */
    void SettleDepthIfChanged() noexcept
    {
        if (! depthSettled)
            SettleDepth();
    }

    /** Takes the outcome of AdvanceModulation() worked out elsewhere with this stage's own
        operations (for several stages at once): the moved phase, tap A's distance and the
        taps' weights. The sample counter is the caller's to keep. */
    void TakeUpdate (double phase, int distanceA, double weightA, double weightB) noexcept
    {
        modPhase = phase;
        delayA = distanceA;
        delayB = distanceA + 1;
        gainA = weightA;
        gainB = weightB;
    }

    /** True when the modulation is to move on before the next sample. */
    bool UpdateDue() const noexcept { return samplesSinceUpdate >= kUpdateInterval; }

    /** Moves the phase on by one update interval (wrapping above 1) and updates the taps. */
    void AdvanceModulation() noexcept
    {
        modPhase = modRate * 8.0 + modPhase; // 8 = kUpdateInterval
        if (modPhase > 1.0)
            modPhase = std::fmod (modPhase, 1.0);
        UpdateModulation();
    }

    /** True when a whole update interval from now goes straight through the ring with both
        taps at least a run behind the write position, so no read meets a write of the run;
        tapA and tapB get the taps' positions either way. */
    bool WholeRunApart (int& tapA, int& tapB) const noexcept
    {
        tapA = Behind (delayA);
        tapB = Behind (delayB);
        return std::max ({ writeIndex, tapA, tapB }) + kUpdateInterval < bufferSize
               && std::min (delayA, delayB) >= kUpdateInterval;
    }

    /** Counts a whole update interval that went through the ring straight (WholeRunApart). */
    void MoveOnByWholeRun() noexcept
    {
        writeIndex += kUpdateInterval;
        samplesSinceUpdate += kUpdateInterval;
    }

    /** Modulated processing of n samples (n <= outputSize) from input into output. */
    void ProcessWithMod (const double* input, int n) noexcept;
    /** run samples (at most until the next update is due, which must not be due now) of
        interpolated, modulated processing in place: x holds the input and gets the output. */
    void RunInPlace (double* x, int run) noexcept;
    /** Unmodulated processing of n samples at the nominal delay. */
    void ProcessPlain (const double* input, int n) noexcept;

    /** One sample of the modulated allpass. */
    double ProcessSampleWithMod (double x) noexcept
    {
        if (UpdateDue())
            AdvanceModulation();
        double r = delayBuffer[Behind (delayA)];
        if (interpolationEnabled)
            r = r * gainA + delayBuffer[Behind (delayB)] * gainB;
        const double v = feedback * r + x;
        delayBuffer[writeIndex] = v;
        ++samplesSinceUpdate;
        if (++writeIndex >= bufferSize)
            writeIndex = 0;
        return r - v * feedback;
    }

    /** One sample of the unmodulated allpass. */
    double ProcessSamplePlain (double x) noexcept
    {
        const double r = delayBuffer[Behind (plainDelay)];
        const double v = feedback * r + x;
        delayBuffer[writeIndex] = v;
        ++samplesSinceUpdate;
        if (++writeIndex >= bufferSize)
            writeIndex = 0;
        return r - v * feedback;
    }

    /** Zeroes the ring and the output. */
    void ClearBuffers() noexcept;

    /** Call before n samples are processed: zeroes the forgotten samples they can read. */
    void ZeroBeforeReads (int n) noexcept;

    /** While the ring does not run: zeroes up to budget forgotten samples; returns how many. */
    int ZeroWhileIdle (int budget) noexcept
    {
        return forgotten.ZeroAhead (delayBuffer, bufferSize, writeIndex, 1, budget);
    }

    /** Ring length (samples) that every delay and depth set so far would need. */
    int RequiredSize() const noexcept { return requiredSize; }

    int bufferSize = 0; /**< ring capacity in samples */
    double* delayBuffer = nullptr;
    double* output = nullptr; /**< output of the last block */
    int outputSize = 0;
    int writeIndex = 0; /**< next write position */
    int samplesSinceUpdate = 0;
    double modPhase = 0.5; /**< 0..1 */
    int delayA = 100, delayB = 101; /**< read distances of the two taps */
    double gainA = 1.0, gainB = 0.0;
    int sampleDelay = 100; /**< nominal delay in samples (written through SetSampleDelay only) */
    double feedback = 0.0; /**< allpass coefficient g */
    double modAmount = 0.0; /**< modulation depth in samples (written through SetModAmount only) */
    double modRate = 0.0; /**< cycles per sample */
    bool interpolationEnabled = true;
    bool modulationEnabled = false;

private:
    /** Ring position the given number of samples before the write position. */
    int Behind (int distance) const noexcept
    {
        const int position = writeIndex - distance;
        return position < 0 ? position + bufferSize : position;
    }

    /** One interpolated sample from tap values a and b and input x: the ring value goes to
        written, the output is returned. */
    double Step (double a, double b, double x, double& written) const noexcept
    {
        const double r = a * gainA + b * gainB;
        written = feedback * r + x;
        return r - written * feedback;
    }

    void NoteDemand() noexcept;
    /** Cuts a depth reaching the delay and records the demand of a stage never set. */
    void SettleDepth() noexcept;
    /** count interpolated samples with no position reaching the ring's end. */
    void RunUnwrapped (const double* input, double* out, int count, int tapA, int tapB) noexcept;
    /** RunUnwrapped's samples where both taps are at least count samples behind the write
        position: the reads and the writes never meet. */
    void RunApart (const double* __restrict readA, const double* __restrict readB, double* __restrict write,
                   const double* __restrict input, double* __restrict out, int count) const noexcept
    {
        // No read reaches a slot written in the run, so the samples go through side by side.
        for (int i = 0; i < count; ++i)
            out[i] = Step (readA[i], readB[i], input[i], write[i]);
    }

    /** A whole update interval of RunApart's samples in place, in x. */
    void RunWholeApart (const double* __restrict readA, const double* __restrict readB, double* __restrict write,
                        double* __restrict x) const noexcept
    {
        for (int i = 0; i < kUpdateInterval; ++i)
            x[i] = Step (readA[i], readB[i], x[i], write[i]);
    }
    /** count samples from taps tapA and tapB, wrapping each position at the ring's end;
        out may be input. */
    void RunWrapped (const double* input, double* out, int count, int tapA, int tapB) noexcept;

    /** Oldest and newest age (samples back, read before write) that the reads of the
        coming samples can reach. */
    void ReadReach (int& newest, int& oldest) const noexcept;

    int plainDelay = 100; // sampleDelay held inside the ring
    int requiredSize = 0;
    bool demandNoted = false; // requiredSize covers the present delay and depth
    // The depth was checked against the delay since the setters last changed either (they
    // are the only writers), and the demand is noted: the updates need not look again.
    bool depthSettled = false;
};
} // namespace Verb
