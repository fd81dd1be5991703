/*
 * Keeps the low-pass pole in step with rate and cutoff; each setter recomputes it at once.
 */
#include "OnePoleLowPass.h"

#include "OnePoleCoefficient.h"

namespace DspLib
{
void OnePoleLowPass::SetSampleRate (double rate) noexcept
{
    sampleRate = rate;
    UpdateCoefficients();
}

void OnePoleLowPass::SetCutoff (double hz) noexcept
{
    cutoff = hz;
    UpdateCoefficients();
}

void OnePoleLowPass::UpdateCoefficients() noexcept
{
    // The cutoff is overwritten with its clamped value, so a later higher rate keeps it lowered.
    cutoff = OnePoleCoefficient::ClampCutoff (cutoff, sampleRate);
    feedback = OnePoleCoefficient::Feedback (cutoff, sampleRate);
    inputGain = 1.0 - feedback;
}
} // namespace DspLib
