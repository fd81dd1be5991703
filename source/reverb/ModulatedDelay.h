#pragma once

#include "FastSin.h"
#include "PendingSilence.h"

#include <algorithm>
#include <cmath>

namespace Verb
{
/** Delay with a slowly modulated, linearly interpolated read (the channel's pre-delay and the
    delay of each delay line). The ring lives in the channel's arena and is sized by the caller
    to the longest delay the configurations reach; the longest distance it has been asked for
    is recorded, so a planning pass can measure what a layout needs.
    One channel's thread at a time. */
class ModulatedDelay : public LazilyCleared<ModulatedDelay>
{
public:
    /** Uses delayStorage (bufferSize samples) as the ring and outputStorage (outputSize) for
        block output; both must be zeroed and outlive the delay. */
    ModulatedDelay (double* delayStorage, int bufferSize, double* outputStorage, int outputSize,
                    int sampleDelay) noexcept;

    /** Sets the nominal delay in samples; it takes effect at the next modulation update. */
    void SetSampleDelay (int samples) noexcept;
    /** Sets the modulation depth in samples. */
    void SetModAmount (double samples) noexcept;

    /** Recomputes the read taps and weights from modAmount, modPhase and sampleDelay and
        restarts the update counter. */
    void UpdateModulation() noexcept;

    /** True when the modulation is to move on before the next sample. */
    bool UpdateDue() const noexcept { return samplesSinceUpdate == updateInterval; }

    /** Moves the phase on by one update interval (wrapping above 1) and updates the taps. */
    void AdvanceModulation() noexcept
    {
        modPhase += modRate * 8.0; // 8 = updateInterval
        if (modPhase > 1.0)
            modPhase = std::fmod (modPhase, 1.0);
        UpdateModulation();
    }

    /** Processes n samples (n <= outputSize) from input into output. */
    void Process (const double* input, int n) noexcept;

    /** One sample through the delay (the block process for n = 1, without the output array). */
    double ProcessSample (double x) noexcept
    {
        if (UpdateDue())
            AdvanceModulation();
        delayBuffer[writeIndex] = x;
        const double y = delayBuffer[readIndexA] * gainA + delayBuffer[readIndexB] * gainB;
        ++samplesSinceUpdate;
        if (++writeIndex >= bufferSize)
            writeIndex = 0;
        if (++readIndexA >= bufferSize)
            readIndexA = 0;
        if (++readIndexB >= bufferSize)
            readIndexB = 0;
        return y;
    }

    /** Zeroes the ring and the output; positions and modulation are kept. */
    void ClearBuffers() noexcept;

    /** Call before n samples are processed: zeroes the forgotten samples they can read. */
    void ZeroBeforeReads (int n) noexcept;

    /** While the ring does not run: zeroes up to budget forgotten samples; returns how many. */
    int ZeroWhileIdle (int budget) noexcept
    {
        return forgotten.ZeroAhead (delayBuffer, bufferSize, writeIndex, 1, budget);
    }

    /** Ring length (samples) that every delay set so far would need. */
    int RequiredSize() const noexcept { return requiredSize; }

    int updateInterval = 8; /**< samples between modulation updates */
    double* delayBuffer; /**< ring of bufferSize samples */
    double* output; /**< output of the last block */
    int outputSize; /**< capacity of output */
    int writeIndex = 0; /**< next write position */
    int readIndexA = 0; /**< tap A read position */
    int readIndexB = 0; /**< tap B read position, one sample older */
    int samplesSinceUpdate = 0;
    int bufferSize; /**< ring capacity in samples */
    double modPhase = 0.5; /**< modulation phase, 0..1 */
    double gainA = 1.0, gainB = 0.0; /**< interpolation weights */
    int sampleDelay = 0; /**< nominal delay in samples */
    double modAmount = 0.0; /**< modulation depth in samples */
    double modRate = 0.0; /**< modulation rate in cycles per sample */

private:
    void NoteDemand() noexcept;
    int Wrap (int position) const noexcept;
    /** True when the next run samples can go straight through the ring (RunStraight). */
    bool RunsStraight (int run) const noexcept;
    /** run samples with no update due, no position passing the ring's end and no tap reading
        a slot written later in the run: the writes first, then the reads. */
    void RunStraight (const double* input, double* out, int run) noexcept;

    int requiredSize = 0;
};
} // namespace Verb
