#include "SignalMeasures.h"
#include "dsp/KeeperTouch.h"
#include "dsp/MicroDoppler.h"
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;
namespace measure = selmo::test::measure;

constexpr double kTouchRate = 48000.0; // Hz

/** Runs a 1 kHz sine through the Doppler with a velocity per control tick; returns the output. */
std::vector<float> dopplerOf (const std::function<float (int)>& velocityAt, float depth, int length)
{
    selmo::MicroDoppler doppler;
    doppler.prepare (kTouchRate);
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        if (i % 16 == 0)
            doppler.updateTarget (velocityAt (i), depth);
        float l = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / kTouchRate), r = l;
        doppler.processSample (l, r);
        out[(size_t) i] = l;
    }
    return out;
}

TEST (MicroDoppler, RestingDelayIsTheCentreDelayExactly)
{
    selmo::MicroDoppler doppler;
    doppler.prepare (kTouchRate);
    ASSERT_EQ (doppler.getCentreDelaySamples(), 288);
    std::vector<float> in (4096), out (4096);
    juce::Random random (3);
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = random.nextFloat() - 0.5f;
        float l = in[i], r = -in[i];
        if (i % 16 == 0)
            doppler.updateTarget (0.7f, 0.0f); // no depth: the velocity does nothing
        doppler.processSample (l, r);
        out[i] = l;
        EXPECT_EQ (r, -l);
    }
    for (size_t i = 288; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], in[i - 288]) << i;
}

TEST (MicroDoppler, PitchFollowsTheRateAtWhichTheVelocityMovesTheDelay)
{
    // The velocity sweeps from −1 to 1 over one second, so at full depth the delay grows
    // by 0.8 × 2 centre delays per second and the read head falls behind: pitch drops.
    constexpr int length = (int) kTouchRate;
    const auto out = dopplerOf ([] (int i) { return -1.0f + 2.0f * (float) i / (float) length; }, 1.0f, length);
    const double delayGrowth = 0.8 * 2.0 * 288.0 / kTouchRate; // samples of delay per sample
    const double hz = measure::dominantFrequency (out.data() + 12000, 24000, kTouchRate, 900.0, 1100.0);
    EXPECT_NEAR (hz, 1000.0 * (1.0 - delayGrowth), 0.3);

    const auto steady = dopplerOf ([] (int) { return 0.6f; }, 1.0f, length);
    EXPECT_NEAR (measure::dominantFrequency (steady.data() + 12000, 24000, kTouchRate, 900.0, 1100.0), 1000.0, 0.3);
}

struct FlightCase
{
    const char* name;
    float dopplerRange; // percent
    float loft; // percent
    double midFlightShift; // relative pitch change at mid-flight
};

/** A 1 kHz tone through a Saw flight at 2 Hz, with pan and filter out of the way. */
class DopplerFlight : public ProcessorFixture, public ::testing::WithParamInterface<FlightCase>
{
};

TEST_P (DopplerFlight, PitchBendsWithTheVerticalSpeedInsideTheFlight)
{
    setParam ("lfoWave", 2.0f);
    setParam ("speed", 2.0f);
    setParam ("spin", 0.0f);
    setParam ("loft", GetParam().loft);
    setParam ("power", 100.0f);
    setParam ("mix", 100.0f);
    setParam ("panRange", 0.0f);
    setParam ("filterRange", 0.0f);
    setParam ("voicing", 2.0f); // the gentlest curve; it changes no frequency
    setParam ("dopplerRange", GetParam().dopplerRange);
    prepare (kTouchRate, 512);

    const auto out = render (sine (96000, 1000.0, kTouchRate, 0.1f), 512);
    const int latency = processor->getLatencySamples();
    // Flights start every 24000 samples; look at the middle tenth of the third one,
    // where the ball stops rising and starts to fall, and at its first quarter.
    auto shiftAround = [&] (double flightPosition)
    {
        const int centre = (int) ((2.0 + flightPosition) * 24000.0) + latency;
        const auto window = measure::slice (out, 0, centre - 1200, 2400);
        return measure::dominantFrequency (window.data(), 2400, kTouchRate, 900.0, 1100.0) / 1000.0 - 1.0;
    };
    const double expected = GetParam().midFlightShift;
    EXPECT_NEAR (shiftAround (0.5), expected, 0.1 * std::abs (expected) + 2.0e-4);
    // The bend follows how fast the velocity changes: sin(π t) of the arch's slope.
    EXPECT_NEAR (shiftAround (0.25), expected * std::sin (juce::MathConstants<double>::pi * 0.25),
                 0.15 * std::abs (expected) + 2.0e-4);
}

// At loft 0 the arch is sin(π t): its slope, scaled to velocity, is about 0.565 cos(π t), so at
// mid-flight the delay shrinks by 0.8 × centre delay × 0.565 π × 2 Hz per second and the pitch rises.
INSTANTIATE_TEST_SUITE_P (
    Saw, DopplerFlight,
    ::testing::Values (FlightCase { "FullRange", 100.0f, 0.0f,
                                    0.8 * 0.006 * 0.5652 * juce::MathConstants<double>::pi * 2.0 },
                       FlightCase { "NoRange", 0.0f, 0.0f, 0.0 }, FlightCase { "FlatShot", 100.0f, -100.0f, 0.0 }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (KeeperTouch, LevelOpensBetweenTwelveAndFiftyPercentOfSave)
{
    EXPECT_EQ (selmo::KeeperTouch::levelFor (0.12f, 1.0f), 0.0f);
    EXPECT_NEAR (selmo::KeeperTouch::levelFor (0.30f, 1.0f), 0.18f / 0.38f, 1.0e-6f);
    EXPECT_NEAR (selmo::KeeperTouch::levelFor (0.30f, 0.5f), 0.09f / 0.38f, 1.0e-6f);
    EXPECT_NEAR (selmo::KeeperTouch::levelFor (0.4999f, 1.0f), 1.0f, 1.0e-3f);
    EXPECT_EQ (selmo::KeeperTouch::levelFor (0.5f, 1.0f), 0.0f);
}

/** The touch on a steady signal, with the flight's own depths at 0 so only the touch moves it. */
class Touch : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        setParam ("power", 0.0f);
        setParam ("mix", 100.0f);
        setParam ("lfoWave", 2.0f); // Saw: the position climbs through the keeper once per flight
        setParam ("speed", 2.0f);
        setParam ("keeperPos", 64.0f);
    }

    /** Gain on a steady input over 2.2 s, per output sample after the latency. */
    std::vector<float> gains()
    {
        prepare (kTouchRate, 512);
        juce::AudioBuffer<float> input (2, 105600);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c), kLevel, input.getNumSamples());
        const auto out = render (input, 512);
        std::vector<float> g;
        for (int i = processor->getLatencySamples(); i < out.getNumSamples(); ++i)
            g.push_back (out.getSample (0, i) / kLevel);
        return g;
    }

    /** Separate dips below 95 % and the deepest gain reached. */
    static std::pair<int, float> dips (const std::vector<float>& g)
    {
        int count = 0;
        float deepest = 1.0f;
        int lastDip = -100000;
        for (int i = 0; i < (int) g.size(); ++i)
        {
            deepest = std::min (deepest, g[(size_t) i]);
            if (g[(size_t) i] < 0.95f)
            {
                if (i - lastDip > 4800) // 100 ms: one touch's rattle
                    ++count;
                lastDip = i;
            }
        }
        return { count, deepest };
    }

    static constexpr float kLevel = 0.25f;
};

TEST_F (Touch, EveryUpwardPassThroughTheKeeperRattlesOnce)
{
    setParam ("save", 30.0f);
    const auto [count, deepest] = dips (gains());
    // Passes at 0.32, 0.82, 1.32 and 1.82 s; the 46 Hz dip peaks about 11 ms in, when the
    // 45 ms decay has left 78 % of the touch at a level of 0.18 / 0.38.
    EXPECT_EQ (count, 4);
    EXPECT_NEAR (deepest, 1.0f - 0.75f * (0.18f / 0.38f) * std::exp (-10.9f / 45.0f), 0.03f);
}

TEST_F (Touch, SaveOutsideItsRangeNeverTouches)
{
    for (float save : { 0.0f, 12.0f, 50.0f, 80.0f })
    {
        setParam ("save", save);
        setParam ("saveLevel", 0.0f); // keep the echo of the upper half out of the measurement
        const auto [count, deepest] = dips (gains());
        EXPECT_EQ (count, 0) << "save " << save;
        EXPECT_NEAR (deepest, 1.0f, 1.0e-5f) << "save " << save;
    }
}

TEST_F (Touch, TheWrapFromTheEndOfAFlightBackToItsStartIsNoPass)
{
    setParam ("save", 30.0f);
    setParam ("keeperPos", 0.0f);
    EXPECT_EQ (dips (gains()).first, 0);
}
} // namespace
