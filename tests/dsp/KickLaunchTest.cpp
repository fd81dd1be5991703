/*
 * Drives the processor in kick mode through the motion fixture, where a launch is a sweep of the
 * ball position. Most tests feed clicks or tones in 64-sample blocks and count launches, covering
 * the amplitude floor, the hold-off between clicks, a steady tone and broken samples. Others
 * follow one flight's position to idle, hold and release a trigger, send an empty block and check
 * that move mode keeps the envelope open. The last suite calls KickDetector directly for its
 * hold-off and for an infinite burst.
 */
#include "MotionFixture.h"

#include "dsp/KickDetector.h"

#include <limits>

namespace
{
using selmo::test::MotionFixture;

constexpr double kKickRate = 48000.0; // Hz
constexpr int kKickBlock = 64; // samples: fine enough to see each launch

class KickMode : public MotionFixture
{
protected:
    // The mode is set before prepare is called, so the processor is prepared at 48 kHz with
    // 512-sample blocks while already in kick mode.
    void SetUp() override
    {
        MotionFixture::SetUp();
        setParam ("mode", 1.0f);
        prepare (kKickRate, 512);
    }

    // Converts milliseconds to whole samples at the kick rate, truncating: ms (20) is 960 samples
    // and ms (300) is 14400.
    static int ms (double milliseconds) { return (int) (milliseconds * 0.001 * kKickRate); }
};

//==============================================================================
struct ClickCase
{
    float amplitude;
    float sensitivity; // percent
    int launches;
};

class ClickThreshold : public KickMode, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P (ClickThreshold, LaunchesOnlyAboveTheAbsoluteFloor)
{
    setParam ("kickSensitivity", GetParam().sensitivity);
    const auto input = clicks (ms (300), { ms (20) }, GetParam().amplitude);
    EXPECT_EQ (countLaunches (input, kKickBlock), GetParam().launches);
}

// A 0.5 click launches at every sensitivity from 0 to 100 percent and a 0.05 click launches at
// none, so the floor does not move with sensitivity.
INSTANTIATE_TEST_SUITE_P (AmplitudeBySensitivity, ClickThreshold,
                          ::testing::Values (ClickCase { 0.5f, 0.0f, 1 }, ClickCase { 0.5f, 55.0f, 1 },
                                             ClickCase { 0.5f, 100.0f, 1 }, ClickCase { 0.05f, 0.0f, 0 },
                                             ClickCase { 0.05f, 55.0f, 0 }, ClickCase { 0.05f, 100.0f, 0 }));

//==============================================================================
struct SpacingCase
{
    double gapMs;
    int launches;
};

class ClickSpacing : public KickMode, public ::testing::WithParamInterface<SpacingCase>
{
};

TEST_P (ClickSpacing, TheHoldOffSwallowsClicksThatComeTooSoon)
{
    const auto input = clicks (ms (400), { ms (20), ms (20 + GetParam().gapMs) }, 0.5f);
    EXPECT_EQ (countLaunches (input, kKickBlock), GetParam().launches);
}

// With an 80 ms hold-off, a second click 20 or 50 ms after the first is swallowed, while one 100
// or 200 ms after it launches again.
INSTANTIATE_TEST_SUITE_P (Gaps, ClickSpacing,
                          ::testing::Values (SpacingCase { 20.0, 1 }, SpacingCase { 50.0, 1 }, SpacingCase { 100.0, 2 },
                                             SpacingCase { 200.0, 2 }));

TEST_F (KickMode, ASteadyToneLaunchesOnceAtItsOnset)
{
    // The 1.5 s tone stays loud throughout, yet only its start may count as a launch.
    auto input = sine (ms (1500), 440.0, kKickRate, 0.5f);
    EXPECT_EQ (countLaunches (input, kKickBlock), 1);
}

TEST_F (KickMode, ANonFiniteSampleDoesNotDisableDetection)
{
    auto input = clicks (ms (300), { ms (150) }, 0.5f);
    // The NaN lands at sample 480 on the left and the infinity at 528 on the right, both well
    // before the click at 7200, which must still launch. A silent render afterwards must stay
    // finite.
    input.setSample (0, ms (10), std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, ms (11), std::numeric_limits<float>::infinity());
    EXPECT_EQ (countLaunches (input, kKickBlock), 1);
    EXPECT_TRUE (allFinite (render (silence (256), 256)));
}

TEST_F (KickMode, AFlightSweepsOncePerPeriodThenReleasesToIdle)
{
    setParam ("speed", 4.0f); // a quarter-second flight
    setParam ("kickRelease", 20.0f);
    std::vector<float> positions;
    renderObserved (clicks (ms (400), { 0 }, 0.5f), kKickBlock,
                    [&] (int) { positions.push_back (processor->uiPosition.load()); });

    // Speed 4 gives a sweep period of ms (250), which is 12000 samples. The first reading is taken
    // after the launch block's 64 samples, so it is 63 / 12000.
    EXPECT_EQ (processor->getSweepPeriodSamples(), ms (250));
    EXPECT_NEAR (positions[0], (kKickBlock - 1) / (float) ms (250), 1.0e-6f);
    // 12000 / 64 truncates to 187 blocks, all inside the sweep, and the position must rise across
    // each of them.
    const int landed = ms (250) / kKickBlock;
    for (int b = 1; b < landed; ++b)
        EXPECT_GT (positions[(size_t) b], positions[(size_t) b - 1]) << b;
    // After the sweep the ball rests just short of the goal line while the release runs out.
    EXPECT_NEAR (positions[(size_t) landed + 1], 1.0f, 1.0e-3f);
    // -1 means no position is shown, which the last reading must give once the 20 ms release has
    // run out and the envelope is idle.
    EXPECT_FLOAT_EQ (positions.back(), -1.0f);
    EXPECT_EQ (processor->getMotionEnvelope().getState(), selmo::MotionEnvelope::Idle);
}

//==============================================================================
TEST_F (KickMode, HoldingTheTriggerLaunchesOnceAndAgainAfterRelease)
{
    setParam ("speed", 10.0f); // 4800-sample flights
    int launches = 0;
    float previous = -1.0f;
    // Counts a launch when the position appears from -1 or falls back as a new sweep starts. Forty
    // held blocks of 512 span 20480 samples, more than four 4800-sample flights, yet they must
    // count as one launch.
    auto step = [&] (bool on)
    {
        processWithTrigger (on, 512);
        const float now = processor->uiPosition.load();
        if (now >= 0.0f && (previous < 0.0f || now < previous))
            ++launches;
        previous = now;
    };
    for (int b = 0; b < 40; ++b)
        step (true);
    EXPECT_EQ (launches, 1);
    // Three blocks off release the trigger, so the next press must launch a second time.
    for (int b = 0; b < 3; ++b)
        step (false);
    step (true);
    EXPECT_EQ (launches, 2);
}

TEST_F (KickMode, AnEmptyBlockStillLaunchesAndShowsNoPosition)
{
    // A zero-length block with the trigger on leaves the position at -1. The next 512-sample block
    // must then read 511 samples into the sweep.
    processWithTrigger (true, 0);
    EXPECT_FLOAT_EQ (processor->uiPosition.load(), -1.0f);
    processWithTrigger (true, 512);
    EXPECT_NEAR (processor->uiPosition.load(), 511.0f / (float) processor->getSweepPeriodSamples(), 1.0e-6f);
}

TEST_F (KickMode, MoveModeIgnoresKicksAndHoldsTheEnvelopeOpen)
{
    setParam ("mode", 0.0f);
    const auto input = clicks (ms (200), { ms (20), ms (150) }, 0.5f);
    render (input, kKickBlock);
    EXPECT_EQ (processor->getMotionEnvelope().getState(), selmo::MotionEnvelope::Hold);
    EXPECT_FLOAT_EQ (processor->getMotionEnvelope().getLevel(), 1.0f);
}

//==============================================================================
struct DetectorRate
{
    double rate;
    int holdOff;
};

class DetectorAtRate : public ::testing::TestWithParam<DetectorRate>
{
};

TEST_P (DetectorAtRate, HoldsOffForEightyMilliseconds)
{
    selmo::KickDetector detector;
    detector.prepare (GetParam().rate);
    EXPECT_EQ (detector.getHoldOffSamples(), GetParam().holdOff);
}

// The hold-off is 80 ms: 0.08 × 44100 = 3528, 0.08 × 48000 = 3840 and 0.08 × 96000 = 7680 samples.
INSTANTIATE_TEST_SUITE_P (Rates, DetectorAtRate,
                          ::testing::Values (DetectorRate { 44100.0, 3528 }, DetectorRate { 48000.0, 3840 },
                                             DetectorRate { 96000.0, 7680 }));

TEST (KickDetector, AnInfiniteBurstCountsAsSilence)
{
    selmo::KickDetector detector;
    detector.prepare (44100.0);
    std::vector<float> burst (4410, std::numeric_limits<float>::infinity());
    std::vector<float> click (4410, 0.0f);
    click[100] = 0.5f;
    // A buffer full of infinities must not detect, and the detector must still report the click at
    // sample 100 in the next call.
    EXPECT_FALSE (detector.process (burst.data(), burst.data(), (int) burst.size(), 0.5f));
    EXPECT_TRUE (detector.process (click.data(), click.data(), (int) click.size(), 0.5f));
}
} // namespace
