#pragma once

#include "SaturationFits.h"

namespace Delka::Saturation
{
/** The colour stage's waveshaper: a one-pole pre-filter, a soft clipper that
    never leaves ±0.9 and a fitted polynomial of up to eleventh degree. The
    record (pre-filter pole and coefficients) is interpolated once per block
    between the four strengths of the chosen voicing and brightness.
    Audio thread only after prepare(). */
class Saturator
{
public:
    /** Clears the pre-filter and returns to the neutral brightness; the voicing row is kept. */
    void prepare (double sampleRate) noexcept;

    /** Clears the pre-filter states. */
    void reset() noexcept;

    /** Block settings: strength in percent (clamped to 0..100) and colour in percent (0..100 gives 0..6 dB drive). */
    void setBlockSettings (float amountPercent, float colourPercent) noexcept;

    /** Shapes a stereo block in place with the record of the last setBlockSettings(). */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Pole and coefficients (slots 0..12) for a voicing, a brightness and a strength in percent. */
    static void interpolateRecord (int voicing, int brightness, float amountPercent,
                                   float (&destination)[Fits::kFirstCoefficient + Fits::kNumCoefficients]) noexcept;

    /** Soft clip: a Padé tanh scaled so that its output reaches ±0.9 at ±2.7 and stays there. */
    static float clip (float x) noexcept;

    /** The record's polynomial at y, by Horner's rule over all twelve coefficients. */
    static float polynomial (const float* coefficients, float y) noexcept;

    /** Table row for this block (0..4). */
    int voicingIndex = 1;
    /** Table column for this block (0..2). */
    int voicingBrightness = 1;

    /** Strength in percent, 0..100, of the last block settings. */
    float amount = 0.0f;
    /** Drive before the shaper, dB. */
    float inputGainDb = 0.0f;
    /** Gain after the shaper, dB. */
    float outputGainDb = 0.0f;

    /** Pre-filter state of a channel (0 left, 1 right). */
    double getPreFilterState (int channel) const noexcept { return preFilterState[channel == 0 ? 0 : 1]; }

private:
    void processChannel (float* samples, int numSamples, double& state) const noexcept;
    /** Clip and polynomial of `drive` × each sample, times the output gain, in place. */
    void shape (float* samples, int numSamples, float drive) const noexcept;

    // The pre-filter runs in double: a huge but finite input times the drive would
    // overflow a float state and leave it infinite for good.
    double preFilterState[2] {};
    float record[Fits::kFirstCoefficient + Fits::kNumCoefficients] {};
    float inputGain = 1.0f, outputGain = 1.0f;
};
} // namespace Delka::Saturation
