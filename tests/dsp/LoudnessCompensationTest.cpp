// The loudness match, worked out in runs whose powers go one run ahead of the gain, carries the
// bits of the plain match one sample after another, whatever the block lengths.
#include "dsp/LoudnessCompensation.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Delka::Saturation::LoudnessCompensation;

using selmo::test::sameBits;

constexpr double kMatchRate = 48000.0; // Hz

/** The loudness match written the plain way, one sample after another: both powers smoothed
    over 30 ms, the gain gliding to the square root of their ratio within ±12 dB, held as a
    float between blocks. */
class PlainLoudnessMatch
{
public:
    void apply (float* left, float* right, const float* inputPower, int numSamples)
    {
        const double coef = 1.0 - std::exp (-1.0 / (0.03 * kMatchRate));
        double gain = storedGain;
        for (int i = 0; i < numSamples; ++i)
        {
            const double output =
                std::min (0.5 * ((double) left[i] * (double) left[i] + (double) right[i] * (double) right[i]), 1.0e4);
            smoothedInput += coef * ((double) inputPower[i] - smoothedInput);
            smoothedOutput += coef * (output - smoothedOutput);
            double target = 1.0;
            if (smoothedInput > 1.0e-12 && smoothedOutput > 1.0e-12)
                target = std::clamp (std::sqrt (smoothedInput / smoothedOutput), 0.25, 4.0);
            gain += coef * (target - gain);
            left[i] = (float) (left[i] * gain);
            right[i] = (float) (right[i] * gain);
        }
        storedGain = (float) gain;
    }

    float gain() const { return storedGain; }

private:
    double smoothedInput = 0.0, smoothedOutput = 0.0;
    float storedGain = 1.0f;
};

/** A second of shaped signal whose match moves through every case: silence, a signal the
    shaper left much quieter (the gain at +12 dB), one it made much louder (at -12 dB), and
    ordinary colouring in between. */
struct ShapedSignal
{
    std::vector<float> inputPower, left, right;

    ShapedSignal()
    {
        const int n = (int) kMatchRate;
        std::vector<float> dryL ((size_t) n), dryR ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float section = (float) i / (float) n;
            const bool boosted = section >= 0.35f && section < 0.6f;
            const float tone = std::sin (0.031f * (float) i) * (section < 0.1f ? 0.0f : (boosted ? 0.02f : 0.6f));
            const float shapedBy =
                section < 0.35f ? 0.02f : (boosted ? 30.0f : 0.7f + 0.3f * std::sin (0.002f * (float) i));
            dryL[(size_t) i] = tone;
            dryR[(size_t) i] = 0.8f * tone;
            left.push_back (std::tanh (tone * shapedBy));
            right.push_back (std::tanh (0.8f * tone * shapedBy));
        }
        inputPower.resize ((size_t) n);
        LoudnessCompensation::measureInputPower (dryL.data(), dryR.data(), inputPower.data(), n);
    }
};

// Each block length splits the runs that the match works in differently: shorter than one,
// one exactly, one and a bit, several with a short last one.
class LoudnessMatchInBlocksOf : public ::testing::TestWithParam<int>
{
};

TEST_P (LoudnessMatchInBlocksOf, GivesThePlainMatchToTheBit)
{
    const int block = GetParam();
    const ShapedSignal signal;
    auto left = signal.left, right = signal.right;
    auto plainLeft = signal.left, plainRight = signal.right;

    LoudnessCompensation loudness;
    loudness.prepare (kMatchRate);
    PlainLoudnessMatch plain;
    const int n = (int) left.size();
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        loudness.apply (left.data() + start, right.data() + start, signal.inputPower.data() + start, count);
        plain.apply (plainLeft.data() + start, plainRight.data() + start, signal.inputPower.data() + start, count);
        ASSERT_TRUE (sameBits (loudness.getGain(), plain.gain())) << "block at " << start;
    }
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE (sameBits (left[(size_t) i], plainLeft[(size_t) i])
                     && sameBits (right[(size_t) i], plainRight[(size_t) i]))
            << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (RunSplits, LoudnessMatchInBlocksOf, ::testing::Values (1, 3, 63, 64, 65, 130, 512, 1000));

TEST (LoudnessCompensation, ReachesBothLimitsAndUnityInTheTestSignal)
{
    // The signal above would prove little if it never took the clamp or the silent path.
    const ShapedSignal signal;
    auto left = signal.left, right = signal.right;
    LoudnessCompensation loudness;
    loudness.prepare (kMatchRate);
    const int n = (int) left.size();
    bool unity = false, top = false, bottom = false;
    for (int start = 0; start < n; start += 480)
    {
        loudness.apply (left.data() + start, right.data() + start, signal.inputPower.data() + start, 480);
        unity |= loudness.getGain() == 1.0f;
        top |= loudness.getGain() > 3.9f; // gliding to the clamped target
        bottom |= loudness.getGain() < 0.26f;
    }
    EXPECT_TRUE (unity);
    EXPECT_TRUE (top);
    EXPECT_TRUE (bottom);
}
} // namespace
