#pragma once

namespace Delka::Saturation
{
/** Matches the saturated block's loudness to the signal that went in: both
    powers are smoothed over 30 ms and the output is scaled by the square root
    of their ratio, limited to ±12 dB and itself smoothed over 30 ms.
    Audio thread only after prepare(). */
class LoudnessCompensation
{
public:
    /** Sets both coefficients from the rate, clears the powers and returns the gain to 1. */
    void prepare (double sampleRate) noexcept;

    /** Clears the smoothed powers and returns the gain to 1. */
    void reset() noexcept;

    /** Per-sample power 0.5 (L² + R²) of the block before shaping; a power beyond that of a sample
        40 dB above full scale counts as that power. */
    static void measureInputPower (const float* left, const float* right, float* power, int numSamples) noexcept;

    /** Scales the shaped block in place towards the loudness recorded by measureInputPower(). */
    void apply (float* left, float* right, const float* inputPower, int numSamples) noexcept;

    /** The gain applied to the last sample. */
    float getGain() const noexcept { return loudnessGain; }

private:
    // Accumulated in double: the power of a huge finite sample would overflow a
    // float and leave the gain not-a-number from then on.
    double smoothedInputPower = 0.0, smoothedOutputPower = 0.0;
    double powerSmoothing = 0.0, gainSmoothing = 0.0;
    float loudnessGain = 1.0f;
};
} // namespace Delka::Saturation
