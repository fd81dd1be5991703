#pragma once

#include <cmath>

namespace selmo
{
/** Topology-preserving state-variable low-pass at Q = 1/√2 for a stereo pair that
    shares one cutoff. It gives exactly the samples of the framework's
    StateVariableTPTFilter in low-pass mode, one per channel, but works out the
    coefficients once per cutoff for both channels and inlines the per-sample step,
    which the sweep filter runs for every sample of every flight. */
class TptLowPass
{
public:
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        setCutoffFrequency (cutoffFrequency);
    }

    void reset() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }

    void setCutoffFrequency (float hz) noexcept
    {
        // The same mixed float/double steps as the framework's filter, so every coefficient matches to the bit.
        cutoffFrequency = hz;
        g = static_cast<float> (std::tan (kPi * cutoffFrequency / sampleRate));
        h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
        gPlusR2 = g + r2;
    }

    float processSample (int channel, float input) noexcept
    {
        float& ls1 = s1[channel];
        float& ls2 = s2[channel];
        const float yHP = h * (input - ls1 * gPlusR2 - ls2);
        const float yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const float yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;
        return yLP;
    }

private:
    static constexpr double kPi = 3.141592653589793238;
    // Q = 1/√2 held as a float, and its reciprocal, rounded the way the framework rounds them.
    inline static const float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
    inline static const float r2 = static_cast<float> (1.0 / resonance);

    double sampleRate = 44100.0;
    float cutoffFrequency = 1000.0f;
    float g = 0.0f, h = 0.0f, gPlusR2 = 0.0f;
    float s1[2] {}, s2[2] {};
};
} // namespace selmo
