/*
 * Checks the stereo look-ahead limiter and the output stage separately. For the limiter, it checks
 * how the look-ahead follows the sample rate, that a lone spike is shaped ahead of time to just
 * under the ceiling, that it is a plain delay when not limiting, and that non-finite input becomes
 * silence. For the output stage, it checks the per-block gain ramp and the soft-clip curve.
 */
#include "dsp/OutputStage.h"
#include "dsp/StereoLookaheadLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using selmo::OutputStage;
using selmo::StereoLookaheadLimiter;

struct RateLookahead
{
    double rate;
    int lookahead;
};

class LimiterRates : public ::testing::TestWithParam<RateLookahead>
{
};

TEST_P (LimiterRates, DelaysByItsLookaheadAndHoldsALoneSpikeJustUnderTheCeiling)
{
    StereoLookaheadLimiter limiter;
    limiter.prepare (GetParam().rate);
    const int lookahead = GetParam().lookahead;
    ASSERT_EQ (limiter.getLookahead(), lookahead);

    // The buffer holds the spike at 2 × lookahead and its output lookahead samples later. At 48
    // kHz that is 484 samples, with the spike at sample 192.
    const int n = 4 * lookahead + 100;
    std::vector<float> left (n, 0.1f), right (n, 0.0f);
    const int spikeAt = 2 * lookahead;
    left[(size_t) spikeAt] = 1.5f;
    limiter.process (left.data(), right.data(), n, true);

    // The spike comes out lookahead samples late, and its 1.5 must be brought to just under 0.985.
    const float out = left[(size_t) (spikeAt + lookahead)];
    EXPECT_LT (out, 0.985f);
    EXPECT_NEAR (out, 0.985f, 1.0e-4f);
    // The gain ramps down over the look-ahead before the spike, not at once.
    EXPECT_NEAR (left[(size_t) (spikeAt + 1)], 0.1f, 1.0e-3f);
    // One sample before the spike's output, the gain has already pulled 0.1 below 0.07.
    EXPECT_LT (left[(size_t) (spikeAt + lookahead - 1)], 0.1f * 0.7f);
    // Everything is delayed exactly: the first quiet samples come out late.
    EXPECT_EQ (left[0], 0.0f);
    // left[0] comes out of the empty delay as 0, and left[lookahead] is the first input, 0.1,
    // passed at unity gain.
    EXPECT_EQ (left[(size_t) lookahead], 0.1f);
}

// The look-ahead is 2 ms truncated to samples (44100 gives 88), kept within 16 to 384. A NaN rate
// gives 96, the 48 kHz value.
INSTANTIATE_TEST_SUITE_P (Rates, LimiterRates,
                          ::testing::Values (RateLookahead { 8000, 16 }, RateLookahead { 44100, 88 },
                                             RateLookahead { 48000, 96 }, RateLookahead { 192000, 384 },
                                             RateLookahead { 1.0e9, 384 }, RateLookahead { 10, 16 },
                                             RateLookahead { std::numeric_limits<double>::quiet_NaN(), 96 }));

TEST (Limiter, IsAPureDelayWhenNotLimiting)
{
    StereoLookaheadLimiter limiter;
    limiter.prepare (48000);
    std::vector<float> left (500), right (500);
    for (int i = 0; i < 500; ++i)
        left[(size_t) i] = right[(size_t) i] = 3.0f * std::sin (0.05f * (float) i);
    const auto original = left;
    limiter.process (left.data(), right.data(), 500, false);
    for (int i = 96; i < 500; ++i)
        ASSERT_EQ (left[(size_t) i], original[(size_t) (i - 96)]) << i;
}

TEST (Limiter, TurnsNonFiniteInputIntoSilence)
{
    StereoLookaheadLimiter limiter;
    limiter.prepare (44100);
    std::vector<float> left (300, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> right (300, std::numeric_limits<float>::infinity());
    limiter.process (left.data(), right.data(), 300, true);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (left[(size_t) i] == 0.0f && right[(size_t) i] == 0.0f) << i;
}

TEST (OutputStage, RampsTowardsANewLevelOverOneBlockThenLeavesUnityAlone)
{
    OutputStage stage;
    stage.reset();
    std::vector<float> block (100, 0.5f);
    float* channels[] { block.data() };

    // -6 dB is a gain g of 0.501187. Across this block the gain moves linearly from 1 by (g - 1) /
    // 100 per sample, so sample 0 is untouched and sample 99 is scaled by 1 + 99 (g - 1) / 100.
    stage.process (channels, 1, 100, -6.0f);
    EXPECT_FLOAT_EQ (block[0], 0.5f);
    EXPECT_NEAR (block[99], 0.5f * (1.0f + 99.0f * (0.501187f - 1.0f) / 100.0f), 1.0e-5f);

    std::fill (block.begin(), block.end(), 0.5f);
    // Going back to 0 dB, the ramp starts from the previous target, so sample 0 is 0.5 × 0.501187
    // and the level rises from there.
    stage.process (channels, 1, 100, 0.0f);
    EXPECT_NEAR (block[0], 0.5f * 0.501187f, 1.0e-5f);
    EXPECT_GT (block[99], block[0]);

    std::fill (block.begin(), block.end(), 0.5f);
    // Once at unity, the stage must leave every sample exactly as it came in.
    stage.process (channels, 1, 100, 0.0f);
    for (float x : block)
        ASSERT_EQ (x, 0.5f);
}

TEST (OutputStage, SoftClipsAboveOneTowardsOnePointFour)
{
    struct Case
    {
        float in;
        float out;
    };
    // The curve is the identity up to ±1, bends 1.2 to 1.1848, and sits at ±1.4 from ±3.92
    // outwards. NaN gives 0.
    for (const auto& c : { Case { 0.5f, 0.5f }, Case { 1.0f, 1.0f }, Case { -1.0f, -1.0f }, Case { 1.2f, 1.1848f },
                           Case { 3.92f, 1.4f }, Case { -3.92f, -1.4f }, Case { 100.0f, 1.4f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0.0f } })
        EXPECT_NEAR (OutputStage::softClip (c.in), c.out, 1.0e-3f) << c.in;

    OutputStage stage;
    stage.reset();
    std::vector<float> block (64, 0.985f);
    float* channels[] { block.data() };
    // 0.985 raised by 12 dB is about 3.92. The block is not refilled, so the second call works on
    // the first call's output and, with the ramp finished, must leave sample 10 at the 1.4
    // ceiling.
    stage.process (channels, 1, 64, 12.0f); // ramps up from unity
    stage.process (channels, 1, 64, 12.0f);
    EXPECT_NEAR (block[10], 1.4f, 1.0e-3f);
}
} // namespace
