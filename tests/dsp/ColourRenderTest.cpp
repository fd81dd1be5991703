#include "SignalMeasures.h"
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;
namespace measure = selmo::test::measure;

struct VoicingCase
{
    const char* name;
    int voicing; // 0 Auto
    int background; // used by Auto
    bool asymmetric;
};

/** The colour stage alone: the flight's pan, filter and Doppler depths at 0, no echo. */
class Voicing : public ProcessorFixture, public ::testing::WithParamInterface<VoicingCase>
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        setParam ("panRange", 0.0f);
        setParam ("filterRange", 0.0f);
        setParam ("dopplerRange", 0.0f);
        setParam ("power", 100.0f);
        setParam ("mix", 100.0f);
        setParam ("color", 100.0f);
        setParam ("voicing", (float) GetParam().voicing);
        setParam ("background", (float) GetParam().background);
        prepare (48000.0, 512);
    }

    static constexpr double kToneHz = 1000.0;
    static constexpr int kLength = 72000; // 1.5 s at 48 kHz
    static constexpr int kSettled = 48000; // measure the last half second
};

TEST_P (Voicing, MatchesTheLoudnessOfASteadySine)
{
    for (float amplitude : { 0.05f, 0.3f, 0.6f })
    {
        prepare (48000.0, 512);
        const auto input = sine (kLength, kToneHz, 48000.0, amplitude);
        const auto output = render (input, 512);
        const int n = kLength - kSettled;
        const double inputLevel = measure::rms (input, 0, kSettled, n);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (measure::decibels (measure::rms (output, channel, kSettled, n) / inputLevel), 0.0, 0.2)
                << "amplitude " << amplitude << " channel " << channel;
    }
}

TEST_P (Voicing, OnlyTheAsymmetricCurveAddsEvenHarmonics)
{
    const auto output = render (sine (kLength, kToneHz, 48000.0, 0.5f), 512);
    const auto settled = measure::slice (output, 0, kSettled, kLength - kSettled);
    const auto n = (int) settled.size();
    const double fundamental = measure::toneAmplitude (settled.data(), n, kToneHz, 48000.0);
    const double second = measure::toneAmplitude (settled.data(), n, 2.0 * kToneHz, 48000.0);
    const double third = measure::toneAmplitude (settled.data(), n, 3.0 * kToneHz, 48000.0);

    EXPECT_GT (measure::decibels (third / fundamental), -60.0) << "every voicing saturates";
    if (GetParam().asymmetric)
        EXPECT_GT (measure::decibels (second / fundamental), -40.0);
    else
        EXPECT_LT (measure::decibels (second / fundamental), -100.0);
}

INSTANTIATE_TEST_SUITE_P (
    Colour, Voicing,
    ::testing::Values (VoicingCase { "Luminescent", 1, 1, false }, VoicingCase { "Iridescent", 2, 1, false },
                       VoicingCase { "Radiant", 3, 1, true }, VoicingCase { "Luster", 4, 1, false },
                       VoicingCase { "DarkEssence", 5, 1, false }, VoicingCase { "AutoDawn", 0, 0, false },
                       VoicingCase { "AutoNoon", 0, 1, false }, VoicingCase { "AutoDusk", 0, 2, true },
                       VoicingCase { "AutoNight", 0, 3, false }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_F (ProcessorFixture, AnIdleKickBlockIsNotColouredEvenWithEveryDepthUp)
{
    setParam ("mode", 1.0f);
    setParam ("power", 100.0f);
    setParam ("mix", 100.0f);
    setParam ("color", 100.0f);
    setParam ("voicing", 3.0f);
    prepare (48000.0, 512);

    // A steady tone launches one flight at its onset (half a second at the default speed);
    // once that has ended the engine stays idle and the tone must pass untouched.
    const auto input = sine (72000, 440.0, 48000.0, 0.5f);
    const auto output = render (input, 512);
    const int latency = processor->getLatencySamples();
    constexpr int kFlightOver = 48000; // samples: flight, release and the Doppler's return to centre
    // The Doppler's head settles back to its centre only to within a float step of the
    // delay (a few thousandths of a sample), worth up to about 5e-5 on this tone; any
    // colouring would be far larger.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = kFlightOver; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (channel, i), input.getSample (channel, i - latency), 1.0e-4f) << i;
}

TEST_F (ProcessorFixture, HugeFiniteInputThroughTheColourStageStaysFiniteAndRecovers)
{
    setParam ("power", 100.0f);
    setParam ("color", 100.0f);
    prepare (48000.0, 256);

    auto huge = noise (4096, 3, 1.0f);
    huge.applyGain (3.0e38f);
    EXPECT_TRUE (allFinite (render (huge, 256)));

    const auto after = render (sine (48000, 440.0, 48000.0, 0.3f), 256);
    EXPECT_TRUE (allFinite (after));
    EXPECT_GT (measure::rms (after, 0, 24000, 24000), 0.05);
}
} // namespace
