/*
 * Tests the motion engine's pan and sweeping filter by parking the ball on a flat drawn path and
 * measuring a steady tone with a one-bin Fourier transform over the second half of a one-second
 * render. Each fixture call turns the stage under test up to full range and quiets the others. The
 * last four tests drive FlightPan and SelmoFilter directly. They check the settled gains and
 * cutoff, and the one-pole glide times, where 63.2 % of the way (1 - e^-1) marks one time
 * constant.
 */
#include "MotionFixture.h"

#include "dsp/FlightPan.h"
#include "dsp/SelmoFilter.h"

#include <cmath>

namespace
{
using selmo::test::MotionFixture;

constexpr double kToneHz = 1000.0; // whole cycles in every window below at 44.1 and 48 kHz

/** Move mode on a drawn path that stays at one place, everything but the stage under test quiet. */
class StillBall : public MotionFixture
{
protected:
    // x runs -1..1 and is mapped onto the curve's 0..1, so x = -0.5 lands at 0.25. Every parameter
    // is set before prepare(), and calling this again re-prepares the same processor at the new
    // rate.
    void placeBall (double rate, float x, float y, float panRange, float filterRange)
    {
        isolateMotion();
        setParam ("speed", 0.1f); // the ball barely moves within a second
        setParam ("power", 100.0f);
        setParam ("mix", 100.0f);
        setParam ("panRange", panRange);
        setParam ("filterRange", filterRange);
        setFlatCurve ((x + 1.0f) * 0.5f, y);
        prepare (rate, 512);
    }

    /** Amplitudes of the tone in both channels over the second half of a one-second render. */
    std::pair<double, double> toneLevels (const juce::AudioBuffer<float>& input, double hz)
    {
        const auto output = render (input, 512);
        // Starting at half the rate keeps the pan and cutoff glides out of the window; at 48 kHz
        // it covers samples 24000..48000.
        const int half = (int) sampleRate / 2;
        return { amplitudeAt (output.getReadPointer (0), half, 2 * half, hz, sampleRate),
                 amplitudeAt (output.getReadPointer (1), half, 2 * half, hz, sampleRate) };
    }
};

//==============================================================================
struct PanCase
{
    double rate;
    float x;
};

class ConstantPowerPan : public StillBall, public ::testing::WithParamInterface<PanCase>
{
};

TEST_P (ConstantPowerPan, MovesTheMidWithConstantPower)
{
    const auto [rate, x] = GetParam();
    placeBall (rate, x, 1.0f, 100.0f, 0.0f);
    constexpr float kAmplitude = 0.05f;
    const auto [left, right] = toneLevels (sine ((int) rate, kToneHz, rate, kAmplitude), kToneHz);

    // The angle runs 0..pi/2 as x runs -1..1. At x = -1 left gets sqrt(2)·A and right nothing; at
    // x = 0 both get sqrt(2)·cos(pi/4)·A = A, so the centre passes the mono tone at unity.
    const double angle = (1.0 + x) * juce::MathConstants<double>::pi / 4.0;
    const double expectedLeft = std::sqrt (2.0) * std::cos (angle) * kAmplitude;
    const double expectedRight = std::sqrt (2.0) * std::sin (angle) * kAmplitude;
    EXPECT_NEAR (left, expectedLeft, 0.03 * kAmplitude) << "x " << x;
    EXPECT_NEAR (right, expectedRight, 0.03 * kAmplitude) << "x " << x;
    // Constant power: the two channels together carry what the mono input did.
    EXPECT_NEAR (left * left + right * right, 2.0 * kAmplitude * kAmplitude, 0.04 * kAmplitude * kAmplitude);
}

INSTANTIATE_TEST_SUITE_P (Positions, ConstantPowerPan,
                          ::testing::Values (PanCase { 48000.0, -1.0f }, PanCase { 48000.0, -0.5f },
                                             PanCase { 48000.0, 0.0f }, PanCase { 48000.0, 0.3f },
                                             PanCase { 48000.0, 1.0f }, PanCase { 44100.0, -1.0f },
                                             PanCase { 44100.0, 0.75f }));

class SideSignal : public StillBall, public ::testing::WithParamInterface<float>
{
};

TEST_P (SideSignal, PassesThePanUnchanged)
{
    placeBall (48000.0, GetParam(), 1.0f, 100.0f, 0.0f);
    constexpr float kAmplitude = 0.05f;
    auto input = sine (48000, kToneHz, 48000.0, kAmplitude);
    // Left carries +s and right -s, so the input's mid is zero and its side is the whole tone.
    juce::FloatVectorOperations::negate (input.getWritePointer (1), input.getReadPointer (1), input.getNumSamples());

    const auto output = render (input, 512);
    juce::AudioBuffer<float> mid (1, output.getNumSamples()), side (1, output.getNumSamples());
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        // Halved sums and differences, so a side input of amplitude A reads back as A on the side
        // and near zero on the mid.
        mid.setSample (0, i, 0.5f * (output.getSample (0, i) + output.getSample (1, i)));
        side.setSample (0, i, 0.5f * (output.getSample (0, i) - output.getSample (1, i)));
    }
    EXPECT_NEAR (amplitudeAt (side.getReadPointer (0), 24000, 48000, kToneHz, 48000.0), kAmplitude, 0.03 * kAmplitude);
    EXPECT_LT (amplitudeAt (mid.getReadPointer (0), 24000, 48000, kToneHz, 48000.0), 0.001 * kAmplitude);
}

INSTANTIATE_TEST_SUITE_P (Positions, SideSignal, ::testing::Values (-1.0f, -0.4f, 0.0f, 1.0f));

//==============================================================================
struct FilterCase
{
    double rate;
    float maxCutoff; // Hz
};

class SweepingFilter : public StillBall, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P (SweepingFilter, ClosesOnTheGroundAndOpensAtTheTop)
{
    const auto [rate, maxCutoff] = GetParam();
    constexpr double kBrightHz = 5000.0;
    constexpr float kAmplitude = 0.05f;
    const auto input = sine ((int) rate, kBrightHz, rate, kAmplitude);

    // Ball at the top with full filter range: the cutoff must sit at the rate's maximum and the 5
    // kHz tone pass within 3 %.
    placeBall (rate, 0.0f, 1.0f, 0.0f, 100.0f);
    const auto [openL, openR] = toneLevels (input, kBrightHz);
    EXPECT_FLOAT_EQ (processor->getSweepFilter().getCutoff(), maxCutoff);
    EXPECT_NEAR (openL, kAmplitude, 0.03 * kAmplitude);
    EXPECT_NEAR (openR, kAmplitude, 0.03 * kAmplitude);

    // Same processor re-prepared with the ball on the ground: the cutoff falls to kMinCutoff and
    // the tone must drop below 1 % of its open level.
    placeBall (rate, 0.0f, 0.0f, 0.0f, 100.0f);
    const auto [groundL, groundR] = toneLevels (input, kBrightHz);
    EXPECT_NEAR (processor->getSweepFilter().getCutoff(), selmo::SelmoFilter::kMinCutoff, 0.01f);
    EXPECT_LT (groundL, 0.01 * openL); // more than 40 dB down
    EXPECT_LT (groundR, 0.01 * openR);
}

INSTANTIATE_TEST_SUITE_P (Rates, SweepingFilter,
                          ::testing::Values (FilterCase { 44100.0, 19845.0f }, FilterCase { 48000.0, 20000.0f }));

TEST_F (StillBall, NoMixLeavesTheMotionPassTransparent)
{
    // Full pan and filter range at the far left on the ground, so any leak of the motion stages at
    // zero mix would show.
    placeBall (48000.0, -1.0f, 0.0f, 100.0f, 100.0f);
    setParam ("mix", 0.0f);
    const auto input = noise (48000, 9, 0.2f);
    const auto output = render (input, 512);
    // Output is compared with the input shifted by the reported latency; the first samples are not
    // checked.
    const int latency = processor->getLatencySamples();
    for (int i = latency; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i - latency), 1.0e-5f) << i;
}

//==============================================================================
TEST (FlightPan, SettlesOnTheConstantPowerLaw)
{
    struct Case
    {
        float x, left, right;
    };
    // Each iteration feeds fresh 0.5 samples, so after 5000 of them l and r show the settled gain
    // times 0.5; x = -1 gives sqrt(2)·0.5 left and silence right.
    constexpr float kS = 0.5f;
    for (const auto& c : { Case { -1.0f, std::sqrt (2.0f) * kS, 0.0f }, Case { 0.0f, kS, kS },
                           Case { 1.0f, 0.0f, std::sqrt (2.0f) * kS } })
    {
        selmo::FlightPan pan;
        pan.reset();
        pan.setTarget (c.x, 1.0f, 1.0f);
        float l = kS, r = kS;
        for (int i = 0; i < 5000; ++i)
        {
            l = r = kS;
            pan.process (l, r);
        }
        EXPECT_NEAR (l, c.left, 1.0e-5f) << c.x;
        EXPECT_NEAR (r, c.right, 1.0e-5f) << c.x;
    }
}

TEST (FlightPan, GainsGlideAboutSixtyThreePercentInTwoHundredSamples)
{
    selmo::FlightPan pan;
    pan.reset();
    pan.setTarget (1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        float l = 0.0f, r = 0.0f;
        pan.process (l, r);
    }
    // Fraction of the way from the centre gain to full right; reaching 0.632 puts the gain glide's
    // time constant at 200 samples.
    const float done = (pan.panGainR - selmo::FlightPan::kCentreGain) / (1.0f - selmo::FlightPan::kCentreGain);
    EXPECT_NEAR (done, 0.632f, 0.005f);
}

TEST (SelmoFilter, HalfDepthOnTheGroundSettlesNearFourHundredNinetyHertz)
{
    selmo::SelmoFilter filter;
    filter.prepare (44100.0);
    for (int tick = 0; tick < 2000; ++tick)
        filter.filterTick (0.0f, 1.0f, selmo::SelmoFilter::shapeDepth (0.5f));
    EXPECT_NEAR (filter.getCutoff(), 490.0f, 3.0f);
}

TEST (SelmoFilter, TheCutoffGlidesOverTwelveMilliseconds)
{
    selmo::SelmoFilter filter;
    filter.prepare (48000.0);
    const float open = filter.getMaxCutoff();
    // At 48 kHz this is lround(36.0) = 36 ticks of 16 samples; 63.2 % of the way after them means
    // a 12 ms time constant.
    const int ticks = (int) std::lround (0.012 * 48000.0 / 16.0); // 12 ms of control ticks
    for (int tick = 0; tick < ticks; ++tick)
        filter.filterTick (0.0f, 1.0f, 1.0f);
    const float done = (open - filter.getCutoff()) / (open - selmo::SelmoFilter::kMinCutoff);
    EXPECT_NEAR (done, 0.632f, 0.01f);
}
} // namespace
