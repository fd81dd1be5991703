#pragma once

#include "AllpassDiffuser.h"
#include "Biquad.h"
#include "ModulatedDelay.h"
#include "OnePoleLowPass.h"

namespace Verb
{
/** One feedback delay line of the reverb channel: modulated delay, allpass diffuser, and in
    the loop a low shelf, a high shelf and a damping low-pass. Runs sample by sample because
    of the feedback. One channel's thread at a time. */
class DelayLine
{
public:
    /** Builds the line for sampleRate (Hz): delayRing samples for the delay, stageRings for
        the diffuser, blockSize samples of tap output, all from the arena; seed values through seeds. */
    DelayLine (int sampleRate, SampleArena& arena, int delayRing,
               const std::array<int, AllpassDiffuser::kStages>& stageRings, int blockSize,
               DspLib::SeedCache* seeds = nullptr) noexcept;

    /** One sample of input u; stores the heard tap in output[i] and returns nothing else. */
    void ProcessSample (double u, int i) noexcept
    {
        double x = u + lastOut * feedback;
        double z;
        if (lateStageTap)
        {
            const double y = diffuserEnabled ? diffuser.ProcessSample (x) : x;
            output[i] = y;
            z = delay.ProcessSample (y);
        }
        else
        {
            z = delay.ProcessSample (x);
            output[i] = z;
            if (diffuserEnabled)
                z = diffuser.ProcessSample (z);
        }
        if (lowShelfEnabled)
            z = lowShelf.Process (z);
        if (highShelfEnabled)
            z = highShelf.Process (z);
        if (cutoffEnabled)
            z = lowPass.Process (z);
        lastOut = z;
    }

    /** Silences the line: delay, diffuser, filters, output and feedback state. */
    void ClearBuffers() noexcept;

    /** Silences the line as ClearBuffers() does, but the delay's and the diffuser's histories
        lazily (zeroed by ZeroBeforeReads() as reads come to them); zeroes the first
        outputCount samples of the output. */
    void ForgetHistory (int outputCount) noexcept;
    /** Call before n samples run through the line: zeroes the forgotten history they can read. */
    void ZeroBeforeReads (int n) noexcept;
    /** While the line does not run: zeroes up to budget forgotten samples; returns how many. */
    int ZeroWhileIdle (int budget) noexcept
    {
        const int zeroed = delay.ZeroWhileIdle (budget);
        return zeroed + diffuser.ZeroWhileIdle (budget - zeroed);
    }
    /** True while a forgotten sample may still wait to be zeroed. */
    bool HistoryPending() const noexcept { return delay.HistoryPending() || diffuser.HistoryPending(); }

    /** Bytes of audio history and output this line uses in the arena. */
    size_t Bytes() const noexcept;

    ModulatedDelay delay; /**< the line's delay */
    AllpassDiffuser diffuser; /**< the line's allpass cascade */
    DspLib::Biquad lowShelf;
    DspLib::Biquad highShelf;
    DspLib::OnePoleLowPass lowPass; /**< damping */
    double* output; /**< heard tap per sample of the block */
    int outputSize;
    double lastOut = 0.0; /**< feedback path value, fed back at the next sample */
    double feedback = 0.0; /**< feedback gain */
    bool diffuserEnabled = false;
    bool lowShelfEnabled = false, highShelfEnabled = false, cutoffEnabled = false;
    bool lateStageTap = false; /**< tap after the diffuser instead of after the delay */

private:
    void ClearFilters() noexcept;
};
} // namespace Verb
