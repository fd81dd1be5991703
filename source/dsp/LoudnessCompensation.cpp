#include "LoudnessCompensation.h"
#include "reverb/WideVectorClones.h"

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

    // The passes that go side by side, apart from the smoothing, which goes sample by sample.
    SELMO_WIDE_VECTOR_CLONES void cappedInputPowers (const float* left, const float* right, float* power,
                                                     int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            power[i] = (float) std::min (framePower (left[i], right[i]), kMaxPower);
    }

    SELMO_WIDE_VECTOR_CLONES void cappedOutputPowers (const float* left, const float* right, double* power,
                                                      int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            power[j] = std::min (framePower (left[j], right[j]), kMaxPower);
    }

    SELMO_WIDE_VECTOR_CLONES void scaleByGains (float* left, float* right, const double* gains, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            left[j] = (float) (left[j] * gains[j]);
            right[j] = (float) (right[j] * gains[j]);
        }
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
    cappedInputPowers (left, right, power, numSamples);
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
        cappedOutputPowers (runLeft, runRight, outputPower, count);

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

        scaleByGains (runLeft, runRight, gains, count);
    }
    loudnessGain = (float) gain;

    // Inputs are finite, so this only guards against what cannot be foreseen.
    if (! std::isfinite (smoothedInputPower) || ! std::isfinite (smoothedOutputPower) || ! std::isfinite (gain))
        reset();
}
} // namespace Delka::Saturation
