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
    constexpr int kRun = 64; // samples whose powers and gains are worked out together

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
    // The output powers over a run first and the gains applied over it last, side by side;
    // only the smoothing between them goes sample by sample.
    double gain = loudnessGain;
    for (int start = 0; start < numSamples; start += kRun)
    {
        const int count = std::min (kRun, numSamples - start);
        float* const runLeft = left + start;
        float* const runRight = right + start;
        double outputPower[kRun], gains[kRun];
        for (int j = 0; j < count; ++j)
            outputPower[j] = std::min (framePower (runLeft[j], runRight[j]), kMaxPower);

        for (int j = 0; j < count; ++j)
        {
            smoothedInputPower += powerSmoothing * ((double) inputPower[start + j] - smoothedInputPower);
            smoothedOutputPower += powerSmoothing * (outputPower[j] - smoothedOutputPower);

            double target = 1.0;
            if (smoothedInputPower > kSilentPower && smoothedOutputPower > kSilentPower)
                target = std::clamp (std::sqrt (smoothedInputPower / smoothedOutputPower), kMinGain, kMaxGain);

            gain += gainSmoothing * (target - gain);
            gains[j] = gain;
        }

        for (int j = 0; j < count; ++j)
        {
            runLeft[j] = (float) (runLeft[j] * gains[j]);
            runRight[j] = (float) (runRight[j] * gains[j]);
        }
    }
    loudnessGain = (float) gain;

    // Inputs are finite, so this only guards against what cannot be foreseen.
    if (! std::isfinite (smoothedInputPower) || ! std::isfinite (smoothedOutputPower) || ! std::isfinite (gain))
        reset();
}
} // namespace Delka::Saturation
