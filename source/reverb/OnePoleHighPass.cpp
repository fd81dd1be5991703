/*
 * Recomputes the high-pass pole whenever the rate or cutoff changes, so either setter may be
 * called first.
 */
#include "OnePoleHighPass.h"

#include "OnePoleCoefficient.h"

namespace DspLib
{
void OnePoleHighPass::SetSampleRate (double rate) noexcept
{
    sampleRate = rate;
    UpdateCoefficients();
}

void OnePoleHighPass::SetCutoff (double hz) noexcept
{
    cutoff = hz;
    UpdateCoefficients();
}

void OnePoleHighPass::UpdateCoefficients() noexcept
{
    // The cutoff is stored back clamped, so a later higher rate keeps the lowered value.
    cutoff = OnePoleCoefficient::ClampCutoff (cutoff, sampleRate);
    feedback = OnePoleCoefficient::Feedback (cutoff, sampleRate);
    inputGain = 1.0 - feedback;
}
} // namespace DspLib
