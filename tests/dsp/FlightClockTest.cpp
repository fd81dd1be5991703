/*
 * Tests the flight clock, SelmoLFO, one sample at a time: setBlockTarget takes the wave, the sync
 * flag, a division index, the free rate and a HostTiming once per block, and advance then steps
 * the phase. The tests pin the free-running period, the exponential rate glide, the
 * wave-to-position mapping, the division rates, the per-call pull toward a playing host's phase,
 * and that unusable or absent host values leave the rate and phase finite and in range.
 */
#include "dsp/SelmoLFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using selmo::HostTiming;
using selmo::SelmoLFO;

// Builds the timing a host would report; the UnusableHostValues cases expect setTempo to leave
// hasTempo false for a non-finite or negative tempo, and setPosition to leave hasPosition false
// for a non-finite position.
HostTiming hostAt (double bpm, double quarterNotes, bool playing)
{
    HostTiming host;
    host.setTempo (bpm);
    host.setPosition (quarterNotes);
    host.isPlaying = playing;
    return host;
}

SelmoLFO preparedClock (double rate = 44100.0)
{
    SelmoLFO lfo;
    lfo.prepare (rate);
    return lfo;
}

//==============================================================================
TEST (FlightClock, FreeRunningAtTwoHertzWrapsEveryHalfSecond)
{
    auto lfo = preparedClock();
    lfo.setBlockTarget (SelmoLFO::Saw, false, 4, 2.0f, {});
    int wraps = 0, lastWrap = 0;
    double previous = lfo.getPhase();
    // The loop runs 88,210 samples; at 2 Hz a cycle is 22,050 samples, so wraps fall near 22,050,
    // 44,100, 66,150 and 88,200, four in all. A wrap shows as the phase dropping below the
    // previous sample's. The first wrap only sets the reference, and spacing is checked from the
    // second on.
    for (int i = 1; i <= 44100 * 2 + 10; ++i)
    {
        lfo.advance (false);
        if (lfo.getPhase() < previous)
        {
            if (wraps > 0)
            {
                EXPECT_NEAR (i - lastWrap, 22050, 1);
            }
            ++wraps;
            lastWrap = i;
        }
        previous = lfo.getPhase();
    }
    EXPECT_EQ (wraps, 4);
}

TEST (FlightClock, ARateChangeGlidesWithAFortyMillisecondTimeConstant)
{
    auto lfo = preparedClock();
    lfo.setBlockTarget (SelmoLFO::Sine, false, 4, 4.0f, {});
    for (int i = 0; i < 1764; ++i) // 40 ms at 44.1 kHz
        lfo.advance (false);
    // The prepared rate is 2 Hz, so after one time constant an exponential glide has covered 1 −
    // 1/e ≈ 0.632 of the 2 Hz gap: 2 + 1.264 ≈ 3.264 Hz.
    EXPECT_NEAR (lfo.getRate(), 2.0f + 2.0f * 0.632f, 0.01f);
}

struct WaveCase
{
    int wave;
    double phase;
    float position;
};

class WaveShapes : public ::testing::TestWithParam<WaveCase>
{
};

TEST_P (WaveShapes, PutTheBallWhereTheWaveSays)
{
    auto lfo = preparedClock();
    lfo.setBlockTarget (GetParam().wave, false, 4, 2.0f, {});
    EXPECT_NEAR (lfo.shape (GetParam().phase), GetParam().position, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (
    Phases, WaveShapes,
    ::testing::Values (WaveCase { SelmoLFO::Sine, 0.0, 0.5f }, WaveCase { SelmoLFO::Sine, 0.25, 1.0f },
                       WaveCase { SelmoLFO::Sine, 0.75, 0.0f }, WaveCase { SelmoLFO::Triangle, 0.0, 0.0f },
                       WaveCase { SelmoLFO::Triangle, 0.25, 0.5f }, WaveCase { SelmoLFO::Triangle, 0.5, 1.0f },
                       WaveCase { SelmoLFO::Triangle, 0.75, 0.5f }, WaveCase { SelmoLFO::Saw, 0.0, 0.0f },
                       WaveCase { SelmoLFO::Saw, 0.6, 0.6f }));

//==============================================================================
struct SyncCase
{
    int division;
    double bpm;
    float hz;
};

class SyncedRate : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (SyncedRate, RunsOneCyclePerDivision)
{
    auto lfo = preparedClock();
    lfo.setBlockTarget (SelmoLFO::Sine, true, GetParam().division, 7.0f, hostAt (GetParam().bpm, 0.0, false));
    EXPECT_NEAR (lfo.getTargetRate(), GetParam().hz, 1.0e-5f);
}

// At 120 bpm a beat lasts 0.5 s: division 4 runs one cycle per beat (2 Hz) and division 0 one per
// four beats (0.5 Hz). Indices below 0 or above 12 give the same rates as 0 and 12, and a tempo of
// 0 gives 0 Hz.
INSTANTIATE_TEST_SUITE_P (Divisions, SyncedRate,
                          ::testing::Values (SyncCase { 4, 120.0, 2.0f }, SyncCase { 0, 120.0, 0.5f },
                                             SyncCase { 2, 120.0, 2.0f / 3.0f }, SyncCase { 12, 120.0, 16.0f },
                                             SyncCase { 11, 90.0, 9.0f }, SyncCase { -3, 120.0, 0.5f },
                                             SyncCase { 40, 120.0, 16.0f }, SyncCase { 4, 0.0, 0.0f }));

struct PullCase
{
    double start;
    double firstBlock, secondBlock;
};

class PhasePull : public ::testing::TestWithParam<PullCase>
{
};

TEST_P (PhasePull, TakesHalfTheShorterWayPerBlock)
{
    auto lfo = preparedClock();
    // Quarter note 10.25 at one cycle per quarter puts the host at phase 0.25; setBlockTarget
    // itself, with no advance, moves the phase half the shorter circular distance toward it on
    // each call.
    lfo.setPhase (GetParam().start);
    const auto host = hostAt (120.0, 10.25, true); // host phase 0.25 at 1/4
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 2.0f, host);
    EXPECT_NEAR (lfo.getPhase(), GetParam().firstBlock, 1.0e-6);
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 2.0f, host);
    EXPECT_NEAR (lfo.getPhase(), GetParam().secondBlock, 1.0e-6);
}

// From 0.9 the shorter way to 0.25 crosses the wrap: 0.35 forward, half is 0.175, giving 0.075,
// then 0.1625. From 0.75 both ways are 0.5 and the pull goes down, to 0.5, then 0.375.
INSTANTIATE_TEST_SUITE_P (Starts, PhasePull,
                          ::testing::Values (PullCase { 0.75, 0.5, 0.375 }, PullCase { 0.9, 0.075, 0.1625 },
                                             PullCase { 0.25, 0.25, 0.25 }, PullCase { 0.0, 0.125, 0.1875 }));

TEST (FlightClock, ANegativeHostPositionCountsFromTheCycleStart)
{
    auto lfo = preparedClock();
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 2.0f, hostAt (120.0, -0.75, true)); // host phase 0.25
    EXPECT_NEAR (lfo.getPhase(), 0.125, 1.0e-6);
}

//==============================================================================
struct BadHostCase
{
    const char* name;
    double bpm, quarterNotes;
};

class UnusableHostValues : public ::testing::TestWithParam<BadHostCase>
{
};

TEST_P (UnusableHostValues, CountAsNotReported)
{
    auto lfo = preparedClock();
    // A stopped 60 bpm host sets a 1 Hz synced rate without touching the phase; 4410 samples is
    // then 0.1 s of running on whatever the clock makes of the bad values.
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 2.0f, hostAt (60.0, 0.0, false)); // 1 Hz
    lfo.setPhase (0.4);
    const auto host = hostAt (GetParam().bpm, GetParam().quarterNotes, true);
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 2.0f, host);
    for (int i = 0; i < 4410; ++i)
        lfo.advance (false);

    if (! std::isfinite (GetParam().bpm) || GetParam().bpm < 0.0)
    {
        EXPECT_FALSE (host.hasTempo);
        EXPECT_FLOAT_EQ (lfo.getTargetRate(), 1.0f);
    }
    if (! std::isfinite (GetParam().quarterNotes))
    {
        EXPECT_FALSE (host.hasPosition);
    }
    EXPECT_TRUE (std::isfinite (lfo.getPhase()));
    EXPECT_TRUE (std::isfinite (lfo.getRate()));
    EXPECT_GE (lfo.getPhase(), 0.0);
    EXPECT_LT (lfo.getPhase(), 1.0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (
    Values, UnusableHostValues,
    ::testing::Values (BadHostCase { "nanTempo", kNaN, 3.0 }, BadHostCase { "infiniteTempo", kInf, 3.0 },
                       BadHostCase { "negativeTempo", -120.0, 3.0 }, BadHostCase { "nanPosition", 120.0, kNaN },
                       BadHostCase { "infinitePosition", 120.0, -kInf }, BadHostCase { "hugeTempo", 1.0e300, 3.0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (FlightClock, WithoutAHostTempoTheSyncedRateKeepsItsLastValue)
{
    // The synced target rate keeps the last value it had: the prepared 2 Hz at first, the free 3
    // Hz after one free-running call, and 4 Hz (1/8 at 120 bpm) once a host has reported a tempo.
    auto lfo = preparedClock();
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 3.0f, {});
    EXPECT_FLOAT_EQ (lfo.getTargetRate(), 2.0f); // nothing reported yet: the prepared rate stays
    lfo.setBlockTarget (SelmoLFO::Sine, false, 4, 3.0f, {});
    lfo.setBlockTarget (SelmoLFO::Sine, true, 4, 3.0f, {});
    EXPECT_FLOAT_EQ (lfo.getTargetRate(), 3.0f);
    lfo.setBlockTarget (SelmoLFO::Sine, true, 7, 3.0f, hostAt (120.0, 0.0, false));
    lfo.setBlockTarget (SelmoLFO::Sine, true, 7, 3.0f, {});
    EXPECT_FLOAT_EQ (lfo.getTargetRate(), 4.0f);
}

TEST (FlightClock, ADrawnCurveRunsForwardWhateverTheWave)
{
    auto lfo = preparedClock();
    lfo.setBlockTarget (SelmoLFO::Triangle, false, 4, 2.0f, {});
    float previous = -1.0f;
    for (int i = 0; i < 22000; ++i)
    {
        // With a drawn curve advance(true) returns the phase itself, whatever the wave; 22,000
        // samples stays short of the 22,050-sample cycle, so no wrap breaks the strict rise.
        const float position = lfo.advance (true);
        EXPECT_NEAR (position, (float) lfo.getPhase(), 1.0e-7f);
        ASSERT_GT (position, previous) << i;
        previous = position;
    }
}
} // namespace
