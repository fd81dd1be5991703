#include "dsp/SampleGuard.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using selmo::SampleGuard;

TEST (SampleGuard, CallsForAPanicAfter150MsOfBrokenSamples)
{
    SampleGuard guard;
    guard.prepare (48000);
    ASSERT_EQ (guard.getPanicThreshold(), 7200);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 7199; ++i)
    {
        float l = nan, r = 0.1f;
        guard.guard (l, r, 1.0f);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.1f);
    }
    EXPECT_FALSE (guard.panicDue());
    float l = 9.0f, r = 0.0f; // beyond full scale counts too, and is bounded
    guard.guard (l, r, 1.0f);
    EXPECT_EQ (l, 2.0f);
    EXPECT_TRUE (guard.panicDue());
    guard.clear();
    EXPECT_FALSE (guard.panicDue());
}

TEST (SampleGuard, AGoodSampleOrZeroMixRestartsTheCount)
{
    SampleGuard guard;
    guard.prepare (1000); // 150 samples
    const float inf = std::numeric_limits<float>::infinity();
    auto feedBroken = [&guard, inf] (int n, float mix)
    {
        for (int i = 0; i < n; ++i)
        {
            float l = inf, r = -inf;
            guard.guard (l, r, mix);
        }
    };

    feedBroken (149, 1.0f);
    float l = 0.5f, r = 0.5f;
    guard.guard (l, r, 1.0f);
    feedBroken (149, 1.0f);
    EXPECT_FALSE (guard.panicDue());

    feedBroken (10, 0.0f);
    feedBroken (149, 1.0f);
    EXPECT_FALSE (guard.panicDue());

    // At zero mix the frame passes as it is.
    float x = 5.0f, y = -7.0f;
    guard.guard (x, y, 0.0f);
    EXPECT_EQ (x, 5.0f);
    EXPECT_EQ (y, -7.0f);
}

TEST (SampleGuard, VeryLowRatesStillNeedAtLeastOneSample)
{
    SampleGuard guard;
    guard.prepare (1.0);
    EXPECT_EQ (guard.getPanicThreshold(), 1);
}
} // namespace

namespace
{
using selmo::test::ProcessorFixture;

/** The index of the first sample that is not exactly zero, or -1. */
int firstSound (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    for (int i = start; i < end; ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (std::fpclassify (buffer.getSample (c, i)) != FP_ZERO)
                return i;
    return -1;
}

// A real panic, through the processor: a run of broken samples long enough that
// the guard calls for it. Every stage that keeps a tail runs meanwhile.
TEST_F (ProcessorFixture, PanicSilencesItsBlockClearsEveryTailAndSoundComesBack)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    // No pan, filter, colour or Doppler swing: besides the stages a panic clears,
    // the path then holds nothing but the Doppler's fixed delay.
    setParam ("power", 0.0f);
    setParam ("keeper", 4.0f); // Phantom: echo with shimmer into the space reverb
    setParam ("space", 4.0f); // the longest tail
    setParam ("save", 100.0f);
    setParam ("saveFeedback", 90.0f);
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 120.0f);
    setParam ("lowAnchor", 1.0f);
    prepare (kRate, kBlock);

    // Far beyond full scale all the way, so that every sample after the Doppler counts
    // as broken; silent for the Doppler's delay before the end of the block in which
    // the broken run reaches the panic length, so that no loud sample stays in its ring.
    const int dopplerDelay = selmo::MicroDoppler::centreDelayForRate (kRate);
    const int panicLength = (int) (0.15 * kRate); // samples
    const int panicBlockEnd = ((panicLength + dopplerDelay) / kBlock + 1) * kBlock;
    juce::AudioBuffer<float> input (2, panicBlockEnd);
    juce::Random random (11);
    for (int i = 0; i < panicBlockEnd; ++i)
    {
        const float x = i < panicBlockEnd - dopplerDelay ? (random.nextBool() ? 1000.0f : -1000.0f) : 0.0f;
        input.setSample (0, i, x);
        input.setSample (1, i, -x);
    }

    const auto loud = render (input, kBlock);
    ASSERT_TRUE (allFinite (loud));
    const int panicBlockStart = panicBlockEnd - kBlock;
    EXPECT_GE (firstSound (loud, panicBlockStart - kBlock, panicBlockStart), 0) << "no sound before the panic";
    EXPECT_EQ (firstSound (loud, panicBlockStart, panicBlockEnd), -1) << "the panic block is not silent";

    // Echo, reverb, limiter and low anchor would each still sound here had they kept anything.
    const auto tail = render (silence ((int) kRate), kBlock);
    EXPECT_EQ (firstSound (tail, 0, tail.getNumSamples()), -1) << "a tail outlived the panic";

    const auto after = render (noise ((int) kRate / 2, 5, 0.3f), kBlock);
    ASSERT_TRUE (allFinite (after));
    EXPECT_GT (after.getRMSLevel (0, 0, after.getNumSamples()), 0.05f) << "no sound after the panic";
}
} // namespace
