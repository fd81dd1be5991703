/*
 * Applies an output level in dB to a block, ramping the gain linearly from the previous block's
 * gain, and soft-clips every sample above 1 in magnitude.
 */
#include "OutputStage.h"

#include <cmath>
#include <functional>

namespace selmo
{
namespace
{
    constexpr float kSilentDb = -100.0f;
    constexpr float kClipKnee = 0.4f; // how far above 1 the clip can reach

    // A unity level leaves the block untouched only when it is exactly unity.
    bool isUnity (float gain) noexcept { return std::equal_to<float>() (gain, 1.0f); }
} // namespace

float OutputStage::softClip (float x) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;
    const float magnitude = std::abs (x);
    if (magnitude <= 1.0f)
        return x;
    // For x = 2, this gives 1 + 0.4·tanh(2.5) ≈ 1.395.
    const float clipped = 1.0f + kClipKnee * std::tanh ((magnitude - 1.0f) / kClipKnee);
    return x < 0.0f ? -clipped : clipped;
}

void OutputStage::process (float* const* channels, int numChannels, int numSamples, float levelDb) noexcept
{
    // Levels at or below −100 dB mute; −6 dB gives about 0.501.
    const float target = levelDb <= kSilentDb ? 0.0f : std::pow (10.0f, levelDb / 20.0f);
    if (isUnity (target) && isUnity (outputGainState))
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        float* samples = channels[c];
        if (samples == nullptr)
            continue;
        for (int k = 0; k < numSamples; ++k)
        {
            // The ramp starts at the old gain and stops one step short of the target, which is
            // reached at the next block's first sample. For example, going from 1 to 0.5 over 4
            // samples gives 1, 0.875, 0.75, 0.625.
            const float gain = outputGainState + (float) k * (target - outputGainState) / (float) numSamples;
            samples[k] = softClip (samples[k] * gain);
        }
    }
    outputGainState = target;
}
} // namespace selmo
