#include "SignalMeasures.h"
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;
namespace measure = selmo::test::measure;

constexpr double kSaveEchoRate = 48000.0; // Hz
constexpr int kBlock = 512; // samples
constexpr int kOnset = 14400; // 300 ms of silence first, for the echo's level to rise
constexpr float kImpulse = 0.5f;

/** The save echo with the flight's own colour out of the way: depth 0, so no pan,
    filter, Doppler swing or saturation, and the keeper fully engaged. */
class SaveEcho : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        setParam ("power", 0.0f);
        setParam ("mix", 100.0f);
        setParam ("save", 100.0f);
        setParam ("saveFeedback", 0.0f);
        setParam ("shimmerPitch", 0.0f);
    }

    void start()
    {
        prepare (kSaveEchoRate, kBlock);
        processor->setPlayHead (&playHead);
    }

    /** Where the dry impulse comes out. */
    int dryIndex() const { return kOnset + processor->getLatencySamples(); }

    static juce::AudioBuffer<float> impulse (int length, int channels = 2)
    {
        juce::AudioBuffer<float> b (2, length);
        b.clear();
        for (int c = 0; c < channels; ++c)
            b.setSample (c, kOnset, kImpulse);
        return b;
    }

    /** Delay of the echo behind the dry impulse, in samples: the largest sample after the dry one. */
    int measuredEchoDelay (int length = kOnset + 96000)
    {
        const auto out = render (impulse (length), kBlock);
        const int dry = dryIndex();
        EXPECT_NEAR (out.getSample (0, dry), kImpulse, 1.0e-4f) << "the dry impulse passes at the latency";
        return measure::peakIndex (out, 0, dry + 4, out.getNumSamples()) - dry;
    }
};

struct TimeCase
{
    const char* name;
    int keeper;
    int timeMode; // 0 Flight, 1 Free, 2 Sync
    float saveTimeMs;
    int syncDivision;
    double hostBpm; // 0: the host reports no tempo
    double expectedSeconds;
};

class EchoTime : public SaveEcho, public ::testing::WithParamInterface<TimeCase>
{
};

TEST_P (EchoTime, EchoPeakArrivesAtTheSetTimeAfterTheLatency)
{
    const auto c = GetParam();
    setParam ("keeper", (float) c.keeper);
    setParam ("saveTimeMode", (float) c.timeMode);
    setParam ("saveTime", c.saveTimeMs);
    setParam ("saveSyncDiv", (float) c.syncDivision);
    playHead.info = {};
    if (c.hostBpm > 0.0)
        playHead.info.setBpm (c.hostBpm);
    start();

    const int delay = measuredEchoDelay();
    EXPECT_NEAR (delay, c.expectedSeconds * kSaveEchoRate, 1.0);
    EXPECT_NEAR (processor->uiSaveTime.load(), c.expectedSeconds, 1.0e-5);
}

// Flight times: speed 2 Hz (a 0.5 s flight) with the keeper at 64 % of it, scaled and bounded per keeper.
INSTANTIATE_TEST_SUITE_P (Keepers, EchoTime,
                          ::testing::Values (TimeCase { "FlightClassic", 0, 0, 300.0f, 7, 0.0, 0.32 },
                                             TimeCase { "FlightWall", 1, 0, 300.0f, 7, 0.0, 0.016 },
                                             TimeCase { "FlightTurbo", 2, 0, 300.0f, 7, 0.0, 0.112 },
                                             TimeCase { "FlightBounce", 3, 0, 300.0f, 7, 0.0, 0.32 },
                                             TimeCase { "FlightPhantom", 4, 0, 300.0f, 7, 0.0, 0.544 },
                                             TimeCase { "FreeShortest", 0, 1, 10.0f, 7, 0.0, 0.01 },
                                             TimeCase { "FreeTurbo", 2, 1, 700.0f, 7, 0.0, 0.7 },
                                             TimeCase { "FreeLongest", 0, 1, 1500.0f, 7, 0.0, 1.5 },
                                             TimeCase { "FreeLongestPhantom", 4, 1, 1500.0f, 7, 0.0, 1.5 },
                                             TimeCase { "SyncEighthAt100", 0, 2, 300.0f, 7, 100.0, 0.3 },
                                             TimeCase { "SyncQuarterAt90", 3, 2, 300.0f, 4, 90.0, 2.0 / 3.0 },
                                             TimeCase { "SyncWithoutHostTempo", 0, 2, 300.0f, 7, 0.0, 0.25 },
                                             TimeCase { "SyncWholeNoteIsCappedByTheRing", 0, 2, 300.0f, 0, 120.0,
                                                        1.5 }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_F (SaveEcho, SyncKeepsTheLastHostTempoWhenTheHostStopsReportingIt)
{
    setParam ("saveTimeMode", 2.0f);
    setParam ("saveSyncDiv", 7.0f); // 1/8
    playHead.info.setBpm (150.0);
    start();
    render (impulse (kOnset + 2048), kBlock);
    EXPECT_NEAR (processor->uiSaveTime.load(), 0.2, 1.0e-6);

    playHead.info = {};
    EXPECT_NEAR (measuredEchoDelay(), 0.2 * kSaveEchoRate, 1.0);
}

TEST_F (SaveEcho, FlightTimeFollowsTheSpeedUpToItsLongestFlight)
{
    setParam ("speed", 0.1f); // a 10 s flight counts as 1.2 s
    start();
    EXPECT_NEAR (measuredEchoDelay(), 0.768 * kSaveEchoRate, 1.0);
}

TEST_F (SaveEcho, LevelFollowsTheUpperHalfOfSaveAndTheSaveLevel)
{
    auto echoPeak = [this] (float save, float saveLevel)
    {
        setParam ("save", save);
        setParam ("saveLevel", saveLevel);
        setParam ("saveTimeMode", 1.0f);
        setParam ("saveTime", 100.0f);
        start();
        const auto out = render (impulse (kOnset + 9600), kBlock);
        return std::abs (out.getSample (0, dryIndex() + 4800));
    };
    const float full = echoPeak (100.0f, 100.0f);
    EXPECT_GT (full, 0.1f);
    EXPECT_NEAR (echoPeak (75.0f, 100.0f) / full, 0.5f, 0.01f);
    EXPECT_NEAR (echoPeak (100.0f, 150.0f) / full, 1.0f, 0.01f); // level never exceeds 1
    EXPECT_EQ (echoPeak (49.0f, 150.0f), 0.0f); // the lower half is the keeper's touch

    // A save won by keeper chance answers at 70 % even with Save at 0. At a chance
    // of 100 % every cycle's draw is a save.
    setParam ("keeperChance", 100.0f);
    EXPECT_NEAR (echoPeak (0.0f, 100.0f) / full, 0.7f, 0.01f);
    EXPECT_NEAR (echoPeak (90.0f, 100.0f) / full, 0.8f, 0.01f);
}

TEST_F (SaveEcho, FeedbackRepeatsDecayByTheSetAmount)
{
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 200.0f);
    setParam ("saveFeedback", 60.0f); // Classic: 0.6 × 0.85 per pass
    start();

    constexpr int kBurst = 960; // 20 ms
    constexpr int kPeriod = 9600;
    auto input = sine (kOnset + 6 * kPeriod, 1000.0, kSaveEchoRate, 0.4f);
    input.clear (0, kOnset);
    input.clear (kOnset + kBurst, input.getNumSamples() - kOnset - kBurst);
    const auto out = render (input, kBlock);

    double previous = measure::rms (out, 0, dryIndex() + kPeriod, kBurst);
    EXPECT_GT (previous, 0.1);
    for (int repeat = 2; repeat <= 4; ++repeat)
    {
        const double level = measure::rms (out, 0, dryIndex() + repeat * kPeriod, kBurst);
        EXPECT_NEAR (level / previous, 0.51, 0.05) << "repeat " << repeat;
        previous = level;
    }
}

TEST_F (SaveEcho, BounceRepeatsAlternateSides)
{
    setParam ("keeper", 3.0f);
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 200.0f);
    setParam ("saveFeedback", 80.0f);
    start();
    const auto out = render (impulse (kOnset + 5 * 9600, 1), kBlock);
    for (int repeat = 1; repeat <= 3; ++repeat)
    {
        const int at = dryIndex() + repeat * 9600;
        const float left = out.getMagnitude (0, at - 8, 64);
        const float right = out.getMagnitude (1, at - 8, 64);
        const bool onTheLeft = repeat % 2 == 1;
        EXPECT_GT (onTheLeft ? left : right, 10.0f * (onTheLeft ? right : left)) << "repeat " << repeat;
    }
}

TEST_F (SaveEcho, WidthSpreadsAOneSidedEchoAcrossTheSides)
{
    auto echoOf = [this] (float width)
    {
        setParam ("width", width);
        setParam ("saveTimeMode", 1.0f);
        setParam ("saveTime", 100.0f);
        start();
        const auto out = render (impulse (kOnset + 9600, 1), kBlock);
        const int at = dryIndex() + 4800;
        return std::make_pair (out.getSample (0, at), out.getSample (1, at));
    };
    const auto [left, right] = echoOf (100.0f);
    EXPECT_GT (left, 0.1f);
    EXPECT_EQ (right, 0.0f);

    const auto mono = echoOf (0.0f);
    EXPECT_NEAR (mono.first, 0.5f * left, 1.0e-6f);
    EXPECT_NEAR (mono.second, 0.5f * left, 1.0e-6f);

    // Wider than the source: the far side goes out of phase, and the whole is trimmed
    // so that it does not simply grow louder.
    const auto wide = echoOf (200.0f);
    EXPECT_NEAR (wide.first, 1.5f * left / 1.18f, 1.0e-6f);
    EXPECT_NEAR (wide.second, -0.5f * left / 1.18f, 1.0e-6f);
}

struct ShimmerCase
{
    float semitones;
    double ratio;
};

class Shimmer : public SaveEcho, public ::testing::WithParamInterface<ShimmerCase>
{
};

TEST_P (Shimmer, PhantomEchoSoundsAtTheShiftedPitch)
{
    setParam ("keeper", 4.0f);
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 400.0f);
    setParam ("shimmerPitch", GetParam().semitones);
    start();

    constexpr double kToneHz = 440.0;
    auto input = sine (kOnset + 48000, kToneHz, kSaveEchoRate, 0.4f);
    input.clear (0, kOnset);
    input.clear (kOnset + 14400, input.getNumSamples() - kOnset - 14400); // 300 ms tone, then silence
    const auto out = render (input, kBlock);

    // From 60 ms into the echo for 200 ms: the dry tone has ended by then.
    const auto echo = measure::slice (out, 0, dryIndex() + 19200 + 2880, 9600);
    EXPECT_GT (measure::rms (echo.data(), (int) echo.size()), 0.02);
    const double hz = measure::dominantFrequency (echo.data(), (int) echo.size(), kSaveEchoRate, 100.0, 2000.0);
    EXPECT_NEAR (hz / kToneHz, GetParam().ratio, 0.01 * GetParam().ratio);
}

INSTANTIATE_TEST_SUITE_P (Phantom, Shimmer,
                          ::testing::Values (ShimmerCase { 12.0f, 2.0 }, ShimmerCase { -12.0f, 0.5 },
                                             ShimmerCase { 7.0f, 1.4983 }, ShimmerCase { 0.0f, 1.0 }));

TEST_F (SaveEcho, LongestShimmerReturnsAtItsTimeAndPitchAndNotBefore)
{
    setParam ("keeper", 4.0f);
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 1500.0f);
    setParam ("shimmerPitch", 12.0f);
    start();

    constexpr double kToneHz = 440.0;
    constexpr int kTone = 14400; // 300 ms
    auto input = sine (kOnset + 96000, kToneHz, kSaveEchoRate, 0.4f);
    input.clear (0, kOnset);
    input.clear (kOnset + kTone, input.getNumSamples() - kOnset - kTone);
    const auto out = render (input, kBlock);

    // Grains that read past the ring would bring the tone back long before its time.
    const int toneEnd = dryIndex() + kTone;
    EXPECT_LT (out.getMagnitude (0, toneEnd + 64, dryIndex() + 72000 - toneEnd - 128), 1.0e-6f);

    // And grains squeezed against the ring's end would play part of it unshifted.
    const auto echo = measure::slice (out, 0, dryIndex() + 72000 + 2880, 9600);
    const auto n = (int) echo.size();
    EXPECT_NEAR (measure::dominantFrequency (echo.data(), n, kSaveEchoRate, 100.0, 2000.0), 2.0 * kToneHz,
                 0.02 * kToneHz);
    EXPECT_LT (measure::toneAmplitude (echo.data(), n, kToneHz, kSaveEchoRate),
               0.05 * measure::toneAmplitude (echo.data(), n, 2.0 * kToneHz, kSaveEchoRate));
}

TEST_F (SaveEcho, ResetRequestClearsTheEchoAtTheNextBlock)
{
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 300.0f);
    setParam ("saveFeedback", 90.0f);
    start();

    const auto input = impulse (kOnset + 4 * 14400);
    juce::AudioBuffer<float> out;
    out.makeCopyOf (input);
    juce::MidiBuffer midi;
    const int requestAt = dryIndex() + 14400 / 2; // between the dry impulse and its echo
    bool requested = false;
    for (int start = 0; start < out.getNumSamples(); start += kBlock)
    {
        if (! requested && start >= requestAt)
        {
            processor->echo.requestReset(); // as a preset load on the message thread does
            requested = true;
        }
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (kBlock, out.getNumSamples() - start));
        processor->processBlock (view, midi);
    }
    EXPECT_LT (out.getMagnitude (0, requestAt + kBlock, out.getNumSamples() - requestAt - kBlock), 1.0e-6f);
}

TEST_F (SaveEcho, WithoutAResetRequestTheSameRenderEchoes)
{
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 300.0f);
    setParam ("saveFeedback", 90.0f);
    start();
    const auto out = render (impulse (kOnset + 4 * 14400), kBlock);
    EXPECT_GT (out.getMagnitude (0, dryIndex() + 14400 - 4, 8), 0.1f);
}

TEST_F (SaveEcho, InKickModeTheEchoFadesOnceTheFlightHasEnded)
{
    setParam ("mode", 1.0f);
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 100.0f);
    start();
    // An impulse this quiet stays below the kick detector's floor: nothing launches a
    // flight, so every sample is idle and the echo stays silent.
    auto input = impulse (kOnset + 9600);
    input.applyGain (0.1f);
    const auto out = render (input, kBlock);
    EXPECT_EQ (out.getSample (0, dryIndex() + 4800), 0.0f);
}

TEST_F (SaveEcho, HugeInputAtFullFeedbackNeverBreaksTheEcho)
{
    setParam ("saveTimeMode", 1.0f);
    setParam ("saveTime", 50.0f);
    setParam ("saveFeedback", 100.0f);
    setParam ("keeper", 4.0f);
    setParam ("shimmerPitch", 12.0f);
    start();
    auto huge = noise (24000, 5, 1.0f);
    huge.applyGain (1.0e30f);
    EXPECT_TRUE (allFinite (render (huge, kBlock)));
    const auto after = render (noise (24000, 9, 0.2f), kBlock);
    EXPECT_TRUE (allFinite (after));
    EXPECT_LE (after.getMagnitude (0, after.getNumSamples()), 1.4f);
}
} // namespace
