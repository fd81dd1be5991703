/*
 * Tests the flight inside the whole processor through MotionFixture, reading its state from the ui
 * atomics and getters after rendered blocks: the free-running position, the motion envelope's dip
 * at a drawn curve's loop point, tempo sync to a play head that plays, stops, vanishes or reports
 * unusable values, and the StrikerChaos dice that move spin, loft and the keeper per cycle. The
 * last tests check StrikerChaos alone: its fixed first draws after reset, its per-character
 * weights and the keeper walk's reflection.
 */
#include "MotionFixture.h"

#include "dsp/StrikerChaos.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{
using selmo::test::MotionFixture;

constexpr double kFlightRate = 48000.0; // Hz
constexpr int kFlightBlock = 512; // samples

double circularDistance (double a, double b)
{
    const double d = std::abs (a - b);
    return std::min (d, 1.0 - d);
}

// Fractional part taken from floor, so negative inputs land in [0, 1) too: −0.25 gives 0.75.
double fraction (double x) { return x - std::floor (x); }

//==============================================================================
class MoveModePosition : public MotionFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P (MoveModePosition, FollowsTheFreeRunningPhaseAfterEachBlock)
{
    prepare (kFlightRate, kFlightBlock);
    const int blocks = GetParam();
    render (noise (blocks * kFlightBlock), kFlightBlock);
    // For 94 blocks: 48,128 samples at 2 Hz is 2.00533 cycles, so the expected position is
    // 0.00533.
    const double expected = fraction (blocks * kFlightBlock * 2.0 / kFlightRate); // 2 Hz from the start
    EXPECT_LT (circularDistance (processor->uiPosition.load(), expected), 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Blocks, MoveModePosition, ::testing::Values (1, 7, 23, 50, 94));

class LoopPointDip : public MotionFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P (LoopPointDip, DucksTheMotionOnlyWhereADrawnCurveWraps)
{
    const bool drawn = GetParam();
    setParam ("speed", 5.0f); // 9600-sample cycles
    if (drawn)
        setFlatCurve (0.2f, 0.5f);
    prepare (kFlightRate, kFlightBlock);

    // At 5 Hz a cycle is 9600 samples. The observer runs after every 16-sample block, counts each
    // block where the loop dip starts, and skips the first 16 blocks (256 samples) when taking the
    // lowest envelope level.
    int dips = 0;
    float lowest = 1.0f;
    bool inDip = false;
    // Ten cycles, plus the lag of the rate's glide up from its prepared 2 Hz.
    renderObserved (noise (48000 * 2 + 4800), 16,
                    [&] (int block)
                    {
                        const auto& envelope = processor->getMotionEnvelope();
                        if (block > 16)
                            lowest = std::min (lowest, envelope.getLevel());
                        if (envelope.isInLoopDip() && ! inDip)
                            ++dips;
                        inDip = envelope.isInLoopDip();
                    });

    // A drawn curve dips once per wrap, ten times, down to about 0.06; with no curve the envelope
    // stays at full level.
    EXPECT_EQ (dips, drawn ? 10 : 0);
    EXPECT_NEAR (lowest, drawn ? 0.06f : 1.0f, 0.01f);
    EXPECT_EQ (processor->getMotionEnvelope().getState(), selmo::MotionEnvelope::Hold);
}

INSTANTIATE_TEST_SUITE_P (Curve, LoopPointDip, ::testing::Bool());

//==============================================================================
class TempoSync : public MotionFixture
{
protected:
    void SetUp() override
    {
        MotionFixture::SetUp();
        setParam ("tempoSync", 1.0f);
        setParam ("syncDiv", 7.0f); // 1/8: half a beat per cycle
        prepare (kFlightRate, kFlightBlock);
        // With sync on at 1/8 and 120 bpm the expected target rate is 4 Hz.
        processor->setPlayHead (&playHead);
        playHead.info.setBpm (120.0);
        playHead.info.setIsPlaying (true);
    }

    // 512 samples at 48 kHz is 0.010667 s, which at two beats per second is 0.021333 beats per
    // block.
    static constexpr double kBeatsPerBlock = kFlightBlock / kFlightRate * 2.0; // at 120 bpm
    static constexpr double kBeatsPerCycle = 0.5;

    /** Runs blocks with the host advancing from `quarterNotes`; returns the position after the last. */
    double runHost (double& quarterNotes, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // The position is set before each block and advanced after it, so the returned value
            // is where the host stands at the end of the last block, the point uiPosition is
            // compared with.
            playHead.info.setPpqPosition (quarterNotes);
            render (silence (kFlightBlock), kFlightBlock);
            quarterNotes += kBeatsPerBlock;
        }
        return quarterNotes;
    }

    // One cycle per half beat: quarter note 7.3 gives fraction(14.6) = 0.6.
    double hostPhase (double quarterNotes) const { return fraction (quarterNotes / kBeatsPerCycle); }
};

TEST_F (TempoSync, APlayingHostPullsTheFlightIntoStep)
{
    double q = 7.3;
    runHost (q, 60);
    EXPECT_FLOAT_EQ (processor->getFlightClock().getTargetRate(), 4.0f);
    EXPECT_LT (circularDistance (processor->uiPosition.load(), hostPhase (q)), 1.0e-4);
}

TEST_F (TempoSync, AJumpingHostIsFollowedWithinAFewBlocks)
{
    double q = 2.0;
    runHost (q, 40);
    q = 100.1; // the host loops back or jumps forward
    runHost (q, 1);
    // One block after the jump the flight is still more than 0.01 away, since each block pulls
    // only part of the way; 25 more blocks bring it within 1e-4.
    EXPECT_GT (circularDistance (processor->uiPosition.load(), hostPhase (q)), 0.01);
    runHost (q, 25);
    EXPECT_LT (circularDistance (processor->uiPosition.load(), hostPhase (q)), 1.0e-4);
}

TEST_F (TempoSync, AStoppedHostSetsTheRateButNotThePhase)
{
    playHead.info.setIsPlaying (false);
    std::vector<float> first, second;
    for (double start : { 0.3, 5.77 })
    {
        // Preparing again before each run lets two runs from quarter notes 0.3 and 5.77 be
        // compared; equal traces show a stopped host's position never sets the phase.
        prepare (kFlightRate, kFlightBlock);
        auto& positions = start < 1.0 ? first : second;
        double q = start;
        for (int b = 0; b < 30; ++b)
        {
            runHost (q, 1);
            positions.push_back (processor->uiPosition.load());
        }
    }
    EXPECT_EQ (first, second);
    EXPECT_FLOAT_EQ (processor->getFlightClock().getTargetRate(), 4.0f);
}

TEST_F (TempoSync, WithoutAPlayHeadTheLastRateHolds)
{
    playHead.present = false;
    setParam ("tempoSync", 0.0f);
    setParam ("speed", 5.0f);
    // Without a play head the synced rate keeps the free 5 Hz it last had, and later the 4 Hz a
    // present host gave.
    render (silence (kFlightBlock), kFlightBlock);
    setParam ("tempoSync", 1.0f);
    render (silence (kFlightBlock * 4), kFlightBlock);
    EXPECT_FLOAT_EQ (processor->getFlightClock().getTargetRate(), 5.0f);

    playHead.present = true;
    double q = 0.0;
    runHost (q, 2);
    EXPECT_FLOAT_EQ (processor->getFlightClock().getTargetRate(), 4.0f);

    playHead.present = false;
    render (silence (kFlightBlock * 4), kFlightBlock);
    EXPECT_FLOAT_EQ (processor->getFlightClock().getTargetRate(), 4.0f);
}

TEST_F (TempoSync, ATempoOfZeroStopsTheFlight)
{
    playHead.info.setBpm (0.0);
    playHead.info.setIsPlaying (false);
    // A zero tempo gives a 0 Hz target; 200 blocks (2.13 s) is far beyond the 40 ms glide, so the
    // next 20 blocks must not move the position.
    render (silence (kFlightBlock * 200), kFlightBlock);
    const float parked = processor->uiPosition.load();
    render (silence (kFlightBlock * 20), kFlightBlock);
    EXPECT_NEAR (processor->uiPosition.load(), parked, 1.0e-6f);
}

struct BadPlayHead
{
    const char* name;
    double bpm, quarterNotes;
};

class UnusablePlayHead : public TempoSync, public ::testing::WithParamInterface<BadPlayHead>
{
};

TEST_P (UnusablePlayHead, NeitherPoisonsTheFlightNorTheSound)
{
    setParam ("panRange", 100.0f);
    setParam ("power", 100.0f);
    double q = 1.0;
    // Ten good blocks put the flight in step first, and pan and power at full let any bad value
    // reach the output.
    runHost (q, 10);

    playHead.info.setBpm (GetParam().bpm);
    playHead.info.setPpqPosition (GetParam().quarterNotes);
    const auto output = render (noise (kFlightBlock * 8), kFlightBlock);
    EXPECT_TRUE (allFinite (output));
    EXPECT_TRUE (std::isfinite (processor->uiPosition.load()));
    EXPECT_GE (processor->getFlightClock().getRate(), 0.0f);

    // The host recovers and the flight follows it again.
    playHead.info.setBpm (120.0);
    // Restoring the tempo while runHost reports fresh positions must bring the flight back into
    // step within 30 blocks.
    runHost (q, 30);
    EXPECT_FLOAT_EQ (processor->getFlightClock().getTargetRate(), 4.0f);
    EXPECT_LT (circularDistance (processor->uiPosition.load(), hostPhase (q)), 1.0e-4);
    EXPECT_TRUE (allFinite (render (noise (kFlightBlock * 4), kFlightBlock)));
}

INSTANTIATE_TEST_SUITE_P (
    Values, UnusablePlayHead,
    ::testing::Values (BadPlayHead { "nanTempo", std::numeric_limits<double>::quiet_NaN(), 3.0 },
                       BadPlayHead { "infiniteTempo", std::numeric_limits<double>::infinity(), 3.0 },
                       BadPlayHead { "negativeTempo", -90.0, 3.0 },
                       BadPlayHead { "nanPosition", 120.0, std::numeric_limits<double>::quiet_NaN() },
                       BadPlayHead { "infinitePosition", 120.0, std::numeric_limits<double>::infinity() }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
struct DisplayTrace
{
    std::vector<float> spin, loft, keeper;
    std::vector<int> engaged;
    // Exact float equality: two runs from the same preparation must agree bit for bit.
    bool operator== (const DisplayTrace& other) const
    {
        return spin == other.spin && loft == other.loft && keeper == other.keeper && engaged == other.engaged;
    }
};

class StrikerChaosRuns : public MotionFixture
{
protected:
    DisplayTrace run (juce::AudioBuffer<float>& output)
    {
        prepare (kFlightRate, kFlightBlock);
        DisplayTrace trace;
        // Logs the four display values once per 512-sample block, 200 blocks in all.
        output = renderObserved (noise (kFlightBlock * 200, 3, 0.3f), kFlightBlock,
                                 [&] (int)
                                 {
                                     trace.spin.push_back (processor->uiSpin.load());
                                     trace.loft.push_back (processor->uiLoft.load());
                                     trace.keeper.push_back (processor->uiKeeperPos.load());
                                     trace.engaged.push_back (processor->uiKeeperActive.load());
                                 });
        return trace;
    }
};

TEST_F (StrikerChaosRuns, TheSameInputAndParametersThrowTheSameDice)
{
    setParam ("strikerChaos", 80.0f);
    setParam ("character", 4.0f);
    setParam ("keeperChance", 50.0f);
    setParam ("speed", 8.0f); // many cycles

    juce::AudioBuffer<float> first, second;
    const auto a = run (first);
    const auto b = run (second);
    EXPECT_TRUE (a == b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << c << " " << i;

    // The dice really are thrown: several spins, keeper places and both decisions show up.
    EXPECT_GT (std::set<float> (a.spin.begin(), a.spin.end()).size(), 20u);
    // Keeper positions must stay inside the 20–85 range the walk reflects at, and both engaged
    // values, 0 and 1, must occur.
    EXPECT_GT (std::set<float> (a.keeper.begin(), a.keeper.end()).size(), 5u);
    EXPECT_EQ (std::set<int> (a.engaged.begin(), a.engaged.end()).size(), 2u);
    for (float k : a.keeper)
        ASSERT_TRUE (k >= 20.0f && k <= 85.0f) << k;
}

TEST_F (StrikerChaosRuns, EachKickDrawsANewCycle)
{
    setParam ("mode", 1.0f);
    setParam ("keeperChance", 100.0f);
    prepare (kFlightRate, kFlightBlock);
    std::vector<float> keeper;
    for (int kick = 0; kick < 4; ++kick)
    {
        render (clicks (kFlightBlock * 20, { 10 }, 0.5f), kFlightBlock);
        keeper.push_back (processor->uiKeeperPos.load());
    }
    // The first kick walks the keeper from 64 by −11.48 to 52.52, as in the KeeperWalk cases; each
    // later kick draws a new place, so all four differ.
    EXPECT_NEAR (keeper[0], 52.52f, 0.01f);
    EXPECT_EQ (std::set<float> (keeper.begin(), keeper.end()).size(), 4u);
}

TEST_F (StrikerChaosRuns, TheFirstCycleAfterPreparationIsAlwaysTheSame)
{
    setParam ("keeperChance", 100.0f);
    for (int round = 0; round < 2; ++round)
    {
        prepare (kFlightRate, kFlightBlock);
        render (silence (kFlightBlock), kFlightBlock);
        // Each round prepares again, so both see the same first draw: 52.52 with the keeper
        // engaged.
        EXPECT_NEAR (processor->uiKeeperPos.load(), 52.52f, 0.01f);
        EXPECT_EQ (processor->uiKeeperActive.load(), 1);
    }
}

TEST_F (StrikerChaosRuns, JinxChaosPullsTheEffectiveSpinTowardsItsFirstOffset)
{
    setParam ("strikerChaos", 100.0f);
    setParam ("character", 4.0f);
    setParam ("spin", 0.0f);
    prepare (kFlightRate, kFlightBlock);
    render (silence (kFlightBlock), kFlightBlock);
    const float afterOne = processor->uiSpin.load();
    // The spin glides toward the chaos offset, so after one block it sits between 0 and −90.41; 21
    // blocks is 10,752 samples, inside the first 24,000-sample cycle at 2 Hz.
    EXPECT_LT (afterOne, 0.0f);
    EXPECT_GT (afterOne, -90.41f);
    render (silence (kFlightBlock * 20), kFlightBlock); // still within the first half-second cycle
    EXPECT_NEAR (processor->uiSpin.load(), -90.41f, 2.0f);
    EXPECT_NEAR (processor->uiLoft.load(), -63.80f, 2.0f);
    // The flight controls hold spin as a fraction while the display shows percent.
    EXPECT_FLOAT_EQ (processor->getFlightControls().spin * 100.0f, processor->uiSpin.load());
}

TEST_F (StrikerChaosRuns, WithoutChaosTheKnobsAreUsedAsTheyStand)
{
    setParam ("spin", -37.0f);
    setParam ("loft", 12.5f);
    setParam ("keeperPos", 71.0f);
    prepare (kFlightRate, kFlightBlock);
    render (silence (kFlightBlock), kFlightBlock);
    EXPECT_NEAR (processor->uiSpin.load(), -37.0f, 1.0e-3f);
    EXPECT_NEAR (processor->uiLoft.load(), 12.5f, 1.0e-3f);
    EXPECT_NEAR (processor->uiKeeperPos.load(), 71.0f, 1.0e-3f);
}

struct SaveCase
{
    float save;
    int engaged;
};

class KeeperEngagement : public MotionFixture, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P (KeeperEngagement, OnlyTheUpperHalfOfSaveEngagesWithoutChance)
{
    setParam ("save", GetParam().save);
    prepare (kFlightRate, kFlightBlock);
    for (int b = 0; b < 5; ++b)
    {
        render (noise (kFlightBlock), kFlightBlock);
        // Save from 50 up engages the keeper in every block and below 50 never does.
        EXPECT_EQ (processor->uiKeeperActive.load(), GetParam().engaged);
        EXPECT_EQ (processor->getFlightControls().keeperEngaged, GetParam().engaged == 1);
    }
}

INSTANTIATE_TEST_SUITE_P (Saves, KeeperEngagement,
                          ::testing::Values (SaveCase { 0.0f, 0 }, SaveCase { 49.0f, 0 }, SaveCase { 50.0f, 1 },
                                             SaveCase { 100.0f, 1 }));

//==============================================================================
TEST (StrikerChaos, FirstDrawsAfterAResetAreFixed)
{
    selmo::StrikerChaos dice;
    dice.reset();
    // With the first argument at 1 and character 4, the first draws after reset give the offsets
    // the processor tests see with strikerChaos at 100.
    dice.startCycle (1.0f, 0.0f, 4);
    EXPECT_NEAR (dice.chaosSpinOffset, -90.41f, 0.01f);
    EXPECT_NEAR (dice.chaosLoftOffset, -63.80f, 0.01f);

    dice.reset();
    // With the second argument at 1 instead, the keeper is saved and walks to 52.52, as with
    // keeperChance at 100.
    dice.startCycle (0.0f, 1.0f, 0);
    EXPECT_TRUE (dice.keeperSaveDecision);
    EXPECT_NEAR (dice.keeperWalkPos, 52.52f, 0.01f);

    dice.reset();
    EXPECT_NEAR (dice.nextUniform(), 0.048f, 0.001f);
}

TEST (StrikerChaos, CharactersWeighTheOffsets)
{
    for (int character = 0; character < selmo::StrikerChaos::kNumCharacters; ++character)
    {
        selmo::StrikerChaos dice;
        dice.reset();
        dice.startCycle (1.0f, 0.0f, character);
        // Each character scales the same first draws by its entries in kWSpin and kWLoft.
        EXPECT_NEAR (dice.chaosSpinOffset, -90.41f * selmo::StrikerChaos::kWSpin[character], 0.01f);
        EXPECT_NEAR (dice.chaosLoftOffset, -63.80f * selmo::StrikerChaos::kWLoft[character], 0.01f);
    }
}

struct WalkCase
{
    float from, step, to;
};

class KeeperWalk : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P (KeeperWalk, ReflectsAtTheEndsOfTheGoal)
{
    EXPECT_FLOAT_EQ (selmo::StrikerChaos::walkKeeper (GetParam().from, GetParam().step), GetParam().to);
}

// Steps past an end reflect back: 82 + 10 = 92 is 7 past 85, giving 78; 24 − 10 = 14 is 6 below
// 20, giving 26. Steps that stay inside, and the ends themselves, are unchanged.
INSTANTIATE_TEST_SUITE_P (Steps, KeeperWalk,
                          ::testing::Values (WalkCase { 82.0f, 10.0f, 78.0f }, WalkCase { 24.0f, -10.0f, 26.0f },
                                             WalkCase { 64.0f, -11.48f, 52.52f }, WalkCase { 50.0f, 18.0f, 68.0f },
                                             WalkCase { 20.0f, 0.0f, 20.0f }, WalkCase { 85.0f, 0.0f, 85.0f }));
} // namespace
