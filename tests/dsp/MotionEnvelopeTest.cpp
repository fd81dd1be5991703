/*
 * Exercises the motion envelope's timing and state changes by stepping it one sample at a time. It
 * checks how attack, release and loop-hold lengths follow the rate, with the 3 ms floor, how fast
 * a zero attack and a long release move, and how a launch mid-flight dips before attacking again
 * while one near silence does not. The last test checks the loop dip from Hold through LoopHold
 * and LoopRecover back to full level.
 */
#include "dsp/MotionEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using selmo::MotionEnvelope;

// Returns an envelope that is prepared and has its times set, by default a 5 ms attack and a 50 ms
// release.
MotionEnvelope preparedEnvelope (double rate, float attackMs = 5.0f, float releaseMs = 50.0f)
{
    MotionEnvelope envelope;
    envelope.prepare (rate);
    envelope.setAttackMs (attackMs);
    envelope.setReleaseMs (releaseMs);
    return envelope;
}

// Steps the envelope the given number of times and returns the last level, or the current level
// when samples is 0.
float stepTimes (MotionEnvelope& envelope, int samples)
{
    float level = envelope.getLevel();
    for (int i = 0; i < samples; ++i)
        level = envelope.step();
    return level;
}

//==============================================================================
struct LengthCase
{
    double rate;
    float attackMs, releaseMs;
    int attackSamples, releaseSamples, loopHoldSamples;
};

class EnvelopeLengths : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P (EnvelopeLengths, FloorsTimesAtThreeMillisecondsAndCountsSamples)
{
    const auto& c = GetParam();
    auto envelope = preparedEnvelope (c.rate, c.attackMs, c.releaseMs);
    EXPECT_EQ (envelope.getAttackSamples(), c.attackSamples);
    EXPECT_EQ (envelope.getReleaseSamples(), c.releaseSamples);
    EXPECT_EQ (envelope.getLoopHoldSamples(), c.loopHoldSamples);

    // Whatever the times, a flight still opens and closes with finite levels.
    envelope.launch();
    EXPECT_TRUE (std::isfinite (stepTimes (envelope, 10)));
}

INSTANTIATE_TEST_SUITE_P (Cases, EnvelopeLengths,
                          ::testing::Values (LengthCase { 44100.0, 0.0f, 0.0f, 132, 132, 2646 },
                                             LengthCase { 48000.0, 0.0f, 0.0f, 144, 144, 2880 },
                                             LengthCase { 48000.0, 2.0f, 1000.0f, 144, 48000, 2880 },
                                             LengthCase { 44100.0, 5.0f, 50.0f, 220, 2205, 2646 },
                                             LengthCase { 96000.0, 500.0f, 3.0f, 48000, 288, 5760 }));

TEST (MotionEnvelope, AZeroAttackActsAsThreeMilliseconds)
{
    auto envelope = preparedEnvelope (44100.0, 0.0f);
    envelope.launch();
    EXPECT_EQ (envelope.getState(), MotionEnvelope::Attack);
    // After 132 steps, the 3 ms floor at 44.1 kHz, the level is about 0.993, still short of 1.
    EXPECT_NEAR (stepTimes (envelope, 132), 0.993f, 0.001f);
}

TEST (MotionEnvelope, ALongReleaseClosesInAboutOnePointEightSeconds)
{
    constexpr double kRate = 44100.0; // Hz
    auto envelope = preparedEnvelope (kRate, 5.0f, 1000.0f);
    envelope.launch();
    // 4410 samples is 100 ms, well past the 5 ms attack, so the envelope must be sustaining.
    stepTimes (envelope, 4410);
    ASSERT_EQ (envelope.getState(), MotionEnvelope::Sustain);

    envelope.setState (MotionEnvelope::Release);
    // One second into a one-second release the level is still about 0.0067. The wait is capped at
    // another second, and idle must come about 1.84 s after the release began.
    EXPECT_NEAR (stepTimes (envelope, 44100), 0.0067f, 0.0003f);
    int more = 0;
    while (! envelope.isIdle() && more < 44100)
    {
        envelope.step();
        ++more;
    }
    EXPECT_NEAR ((44100 + more) / kRate, 1.84, 0.01);
}

TEST (MotionEnvelope, ALaunchDuringAFlightDipsFirst)
{
    auto envelope = preparedEnvelope (44100.0);
    envelope.launch();
    // The second launch comes once the level has reached 0.5.
    while (envelope.getLevel() < 0.5f)
        envelope.step();

    envelope.launch();
    EXPECT_EQ (envelope.getState(), MotionEnvelope::RetriggerDip);
    float lowest = 1.0f;
    while (envelope.getState() == MotionEnvelope::RetriggerDip)
        lowest = std::min (lowest, envelope.step());
    // The dip must bottom out at 0.15, and 2000 samples after attacking again the envelope must be
    // sustaining at 1.
    EXPECT_FLOAT_EQ (lowest, 0.15f);
    EXPECT_EQ (envelope.getState(), MotionEnvelope::Attack);
    stepTimes (envelope, 2000);
    EXPECT_FLOAT_EQ (envelope.getLevel(), 1.0f);
    EXPECT_EQ (envelope.getState(), MotionEnvelope::Sustain);
}

TEST (MotionEnvelope, ALaunchNearSilenceAttacksDirectly)
{
    auto envelope = preparedEnvelope (44100.0);
    envelope.launch();
    stepTimes (envelope, 100);
    envelope.setState (MotionEnvelope::Release);
    // Once the release has brought the level to 0.01 or below, a launch skips the dip.
    while (envelope.getLevel() > 0.01f)
        envelope.step();
    envelope.launch();
    EXPECT_EQ (envelope.getState(), MotionEnvelope::Attack);
}

TEST (MotionEnvelope, TheLoopDipHoldsAtSixPercentThenRecovers)
{
    auto envelope = preparedEnvelope (48000.0);
    envelope.setState (MotionEnvelope::Hold);
    stepTimes (envelope, 1000);
    envelope.setState (MotionEnvelope::LoopDip);

    int samplesAtBottom = 0;
    while (envelope.getState() != MotionEnvelope::LoopRecover)
    {
        envelope.step();
        if (envelope.getState() == MotionEnvelope::LoopHold)
            ++samplesAtBottom;
    }
    // The bottom is held for the 60 ms loop hold, 2880 samples at 48 kHz, give or take 2. Within
    // 2000 more samples the envelope must be back in Hold at 1.
    EXPECT_NEAR (samplesAtBottom, 2880, 2);
    stepTimes (envelope, 2000);
    EXPECT_EQ (envelope.getState(), MotionEnvelope::Hold);
    EXPECT_FLOAT_EQ (envelope.getLevel(), 1.0f);
}
} // namespace
