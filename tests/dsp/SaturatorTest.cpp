/*
 * Tests Saturator and LoudnessCompensation. Saturator is prepared, given a voicing through its
 * public fields and setBlockSettings (strength, colour), then processes stereo in place.
 * interpolateRecord blends two bucket records by strength, and clip bounds the signal at ±0.9
 * before the polynomial shapes it. LoudnessCompensation takes a per-sample power array that
 * measureInputPower fills from the dry input. apply then scales the shaped signal by a gain that
 * getGain reports.
 */
#include "dsp/Saturator.h"
#include "dsp/LoudnessCompensation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
namespace Fits = Delka::Saturation::Fits;
using Delka::Saturation::LoudnessCompensation;
using Delka::Saturation::Saturator;

using Record = float[13];

// amount is the strength passed in; lowerBucket and weightOfUpper give the expected blend.
struct Strength
{
    float amount;
    int lowerBucket;
    float weightOfUpper;
};

class RecordAtStrength : public ::testing::TestWithParam<Strength>
{
};

TEST_P (RecordAtStrength, IsTheBucketsMixedByTheDistanceBetweenTheirStrengths)
{
    const auto s = GetParam();
    for (int voicing = 0; voicing < Fits::kNumVoicings; ++voicing)
    {
        Record record;
        // Brightness 1 for every voicing. The tolerance scales with the two slots' magnitudes, so
        // larger coefficients get a proportionally wider margin.
        Saturator::interpolateRecord (voicing, 1, s.amount, record);
        const float* lower = Fits::FITS[voicing][1][s.lowerBucket];
        // min clamps the upper index, so at strength 100 and above the last record is compared
        // with itself.
        const float* upper = Fits::FITS[voicing][1][std::min (s.lowerBucket + 1, Fits::kNumBuckets - 1)];
        for (int slot = 0; slot < 13; ++slot)
            EXPECT_NEAR (record[slot], (1.0f - s.weightOfUpper) * lower[slot] + s.weightOfUpper * upper[slot],
                         1.0e-6f * (1.0f + std::abs (lower[slot]) + std::abs (upper[slot])))
                << "voicing " << voicing << " slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P (Saturator, RecordAtStrength,
                          ::testing::Values (Strength { 0.5f, 0, 0.0f }, // a weak setting keeps the first fit whole
                                             Strength { 10.0f, 0, 0.0f }, Strength { 25.0f, 0, 0.0f },
                                             Strength { 37.5f, 0, 0.5f }, Strength { 50.0f, 0, 1.0f },
                                             Strength { 62.5f, 1, 0.5f }, Strength { 90.0f, 2, 0.6f },
                                             Strength { 100.0f, 3, 0.0f }, Strength { 150.0f, 3, 0.0f }));

TEST (Saturator, ClipperIsFlatAtNineTenthsBeyondTwoPointSeven)
{
    EXPECT_NEAR (Saturator::clip (2.7f), 0.9f, 1.0e-6f);
    EXPECT_NEAR (Saturator::clip (1.0e30f), 0.9f, 1.0e-6f);
    EXPECT_NEAR (Saturator::clip (-50.0f), -0.9f, 1.0e-6f);
    EXPECT_NEAR (Saturator::clip (0.01f), 0.01f, 1.0e-5f); // tanh-like near zero
    // Covers -2.70 to 2.69 in steps of 0.01. The curve must rise strictly below |x| = 2.5 and may
    // only flatten beyond it.
    for (int i = -270; i < 270; ++i)
    {
        const float x = 0.01f * (float) i;
        if (std::abs (x) < 2.5f)
        {
            ASSERT_LT (Saturator::clip (x), Saturator::clip (x + 0.01f)) << x;
        }
        else
        {
            ASSERT_LE (std::abs (Saturator::clip (x)), 0.9f + 1.0e-6f) << x; // flattens into the ceiling
        }
    }
}

TEST (Saturator, ConstantOverdriveGivesTheCurveAtItsCeiling)
{
    // Iridescent at the neutral brightness has no pre-filter.
    Saturator saturator;
    saturator.prepare (48000.0);
    saturator.voicingIndex = 1;
    // Strength 25 selects bucket 0 whole, and colour 0 adds no gain. ±10 drives the clipper to
    // ±0.9, so every output must be polynomial(a, 0.9) exactly.
    saturator.setBlockSettings (25.0f, 0.0f);
    std::vector<float> left (64, 10.0f), right (64, -10.0f);
    saturator.process (left.data(), right.data(), 64);

    const float* a = Fits::FITS[1][1][0] + Fits::kFirstCoefficient;
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_FLOAT_EQ (left[(size_t) i], Saturator::polynomial (a, 0.9f));
        // The right channel's negated result assumes the odd-symmetric curve that every voicing
        // other than 2 keeps.
        EXPECT_FLOAT_EQ (right[(size_t) i], -Saturator::polynomial (a, 0.9f));
    }
}

TEST (Saturator, ColourDrivesTheClipperAndTakesTheSameAmountBackAfterIt)
{
    auto shape = [] (float colour, float x)
    {
        // A fresh saturator for each call, so no filter state carries between the compared runs.
        Saturator saturator;
        saturator.prepare (48000.0);
        saturator.voicingIndex = 1;
        saturator.setBlockSettings (25.0f, colour);
        float l = x, r = x;
        saturator.process (&l, &r, 1);
        return l;
    };
    // Quiet signals pass at the same level; loud ones are pressed harder.
    EXPECT_NEAR (shape (100.0f, 0.001f) / shape (0.0f, 0.001f), 1.0f, 1.0e-3f);
    EXPECT_LT (shape (100.0f, 1.0f), 0.9f * shape (0.0f, 1.0f));
    Saturator saturator;
    // prepare is not needed to read the gains. Colour 100 at strength 50 gives +6 dB in and −6 dB
    // out, equal and opposite, which is why a quiet signal keeps its level.
    saturator.setBlockSettings (50.0f, 100.0f);
    EXPECT_FLOAT_EQ (saturator.inputGainDb, 6.0f);
    EXPECT_FLOAT_EQ (saturator.outputGainDb, -6.0f);
}

TEST (Saturator, PreFilterTakesOverFromTheSignalWhenAVoicingTurnsItOn)
{
    Saturator saturator;
    saturator.prepare (48000.0);
    saturator.voicingIndex = 1; // Iridescent: no pre-filter
    saturator.setBlockSettings (25.0f, 0.0f);
    std::vector<float> l (32, 0.5f), r (32, 0.5f);
    saturator.process (l.data(), r.data(), 32);

    // Voicing 0 at brightness 0 has a non-zero pole. setBlockSettings is called again so the new
    // record takes effect.
    saturator.voicingIndex = 0; // Luminescent: pre-filter on
    saturator.voicingBrightness = 0;
    saturator.setBlockSettings (25.0f, 0.0f);
    // Buffers are refilled because process overwrote them in place.
    std::fill (l.begin(), l.end(), 0.5f);
    std::fill (r.begin(), r.end(), 0.5f);
    saturator.process (l.data(), r.data(), 32);

    // A steady input gives a steady output from the first sample: no dip from an empty filter.
    EXPECT_NEAR (l.front(), l.back(), 1.0e-6f);
    EXPECT_NEAR (r.front(), r.back(), 1.0e-6f);
}

TEST (Saturator, HugeFiniteInputGivesFiniteOutputAndRecovers)
{
    Saturator saturator;
    saturator.prepare (48000.0);
    saturator.voicingIndex = 4;
    saturator.voicingBrightness = 0;
    // Strength 80 and colour 100 on voicing 4, the highest-degree curves, with inputs at the float
    // maximum.
    saturator.setBlockSettings (80.0f, 100.0f);
    const float big = std::numeric_limits<float>::max();
    std::vector<float> l { big, -big, big, big, -big }, r { -big, big, -big, big, big };
    saturator.process (l.data(), r.data(), 5);
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
    EXPECT_TRUE (std::isfinite (saturator.getPreFilterState (0)));

    // 4096 samples, about 85 ms at 48 kHz, of a quiet signal must bring the output back under
    // 0.05.
    std::vector<float> quietL (4096, 0.01f), quietR (4096, 0.01f);
    saturator.process (quietL.data(), quietR.data(), 4096);
    EXPECT_LT (std::abs (quietL.back()), 0.05f);
}

TEST (LoudnessCompensation, HugeFiniteInputNeverLeavesTheGainBroken)
{
    constexpr double kRate = 48000.0;
    LoudnessCompensation loudness;
    loudness.prepare (kRate);

    const float big = 3.0e38f;
    std::vector<float> inL (256, big), inR (256, -big), power (256);
    // Squaring 3e38 in float exceeds the range, so this probes how the power measure and apply
    // cope with it.
    LoudnessCompensation::measureInputPower (inL.data(), inR.data(), power.data(), 256);
    std::vector<float> shapedL (256, 0.9f), shapedR (256, -0.9f);
    loudness.apply (shapedL.data(), shapedR.data(), power.data(), 256);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (shapedL[i]) && std::isfinite (shapedR[i])) << i;
    EXPECT_TRUE (std::isfinite (loudness.getGain()));
    // The gain must also stay at or below 4 after the huge block.
    EXPECT_LE (loudness.getGain(), 4.0f);

    // Two seconds of an ordinary signal bring it back to the ordinary match.
    const int n = (int) (2.0 * kRate);
    std::vector<float> l ((size_t) n, 0.2f), r ((size_t) n, 0.2f), p ((size_t) n);
    LoudnessCompensation::measureInputPower (l.data(), r.data(), p.data(), n);
    std::fill (l.begin(), l.end(), 0.1f); // the shaper halved it
    std::fill (r.begin(), r.end(), 0.1f);
    loudness.apply (l.data(), r.data(), p.data(), n);
    // The input is 0.2 and the shaped signal 0.1, so the amplitude ratio gives a gain of 2, and
    // the output returns to 0.2.
    EXPECT_NEAR (loudness.getGain(), 2.0f, 1.0e-3f);
    EXPECT_NEAR (l.back(), 0.2f, 1.0e-3f);
}

TEST (LoudnessCompensation, SilenceLeavesTheGainAtOne)
{
    LoudnessCompensation loudness;
    loudness.prepare (44100.0);
    // 4410 samples are 100 ms at 44.1 kHz. With zero input power the gain must stay exactly 1.
    std::vector<float> l (4410, 0.0f), r (4410, 0.0f), p (4410);
    LoudnessCompensation::measureInputPower (l.data(), r.data(), p.data(), 4410);
    loudness.apply (l.data(), r.data(), p.data(), 4410);
    EXPECT_EQ (loudness.getGain(), 1.0f);
}
} // namespace
