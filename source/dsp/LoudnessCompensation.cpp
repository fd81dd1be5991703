#include "LoudnessCompensation.h"

#include <algorithm>
#include <cmath>

namespace Delka::Saturation
{
namespace
{
    constexpr double kSmoothingSeconds = 0.03; // both powers and the gain
    constexpr double kSilentPower = 1.0e-12; // below this no ratio is formed
    constexpr double kMinGain = 0.25; // -12 dB
    constexpr double kMaxGain = 4.0; // +12 dB
    // Power of a sample 40 dB above full scale. A louder burst pins the gain at a
    // limit just the same, and a cap this low lets it recover within half a second
    // instead of waiting for an astronomically large average to decay.
    constexpr double kMaxPower = 1.0e4;

    double framePower (float left, float right) noexcept
    {
        return 0.5 * ((double) left * (double) left + (double) right * (double) right);
    }
} // namespace

void LoudnessCompensation::prepare (double sampleRate) noexcept
{
    powerSmoothing = 1.0 - std::exp (-1.0 / (kSmoothingSeconds * sampleRate));
    gainSmoothing = powerSmoothing;
    reset();
}

void LoudnessCompensation::reset() noexcept
{
    smoothedInputPower = smoothedOutputPower = 0.0;
    loudnessGain = 1.0f;
}

void LoudnessCompensation::measureInputPower (const float* left, const float* right, float* power,
                                              int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        power[i] = (float) std::min (framePower (left[i], right[i]), kMaxPower);
}

void LoudnessCompensation::apply (float* left, float* right, const float* inputPower, int numSamples) noexcept
{
    double gain = loudnessGain;
    for (int i = 0; i < numSamples; ++i)
    {
        smoothedInputPower += powerSmoothing * ((double) inputPower[i] - smoothedInputPower);
        const double outputPower = std::min (framePower (left[i], right[i]), kMaxPower);
        smoothedOutputPower += powerSmoothing * (outputPower - smoothedOutputPower);

        double target = 1.0;
        if (smoothedInputPower > kSilentPower && smoothedOutputPower > kSilentPower)
            target = std::clamp (std::sqrt (smoothedInputPower / smoothedOutputPower), kMinGain, kMaxGain);

        gain += gainSmoothing * (target - gain);
        left[i] = (float) (left[i] * gain);
        right[i] = (float) (right[i] * gain);
    }
    loudnessGain = (float) gain;

    // Inputs are finite, so this only guards against what cannot be foreseen.
    if (! std::isfinite (smoothedInputPower) || ! std::isfinite (smoothedOutputPower) || ! std::isfinite (gain))
        reset();
}
} // namespace Delka::Saturation
