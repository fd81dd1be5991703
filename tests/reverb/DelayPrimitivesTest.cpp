/*
 * Tests the reverb's delay building blocks: ModulatedDelay, ModulatedAllpass, AllpassDiffuser and
 * MultitapDiffuser, each taking its ring and output memory from a SampleArena. Short tests pin one
 * rule each: zero delay, when a new length takes effect, interpolation weights, the depth limit,
 * allpass energy, clearing, tap gains and count guards. The longer tests feed noise in blocks of
 * uneven length. Their block output must equal, bit for bit, a sample-by-sample run or a sum
 * worked out from the whole input history. ValueTables::Build runs before every test, ahead of any
 * primitive being made.
 */
#include "DiffuserFixtures.h"
#include "reverb/AllpassDiffuser.h"
#include "reverb/ModulatedAllpass.h"
#include "reverb/ModulatedDelay.h"
#include "reverb/MultitapDiffuser.h"
#include "reverb/SampleArena.h"
#include "reverb/ValueTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Verb;

namespace
{
class Primitives : public ::testing::Test
{
protected:
    void SetUp() override { DspLib::ValueTables::Build(); }
};

// A unit impulse: 1 at sample 0 and zeros for the rest of length.
std::vector<double> impulse (int length)
{
    std::vector<double> signal (static_cast<size_t> (length), 0.0);
    signal[0] = 1.0;
    return signal;
}
} // namespace

TEST_F (Primitives, DelayOfZeroPassesTheInputThrough)
{
    // The arena is sized for exactly what is taken from it: a 64-sample ring, then a 16-sample
    // output buffer.
    SampleArena arena (64 + 16);
    ModulatedDelay delay (arena.Take (64), 64, arena.Take (16), 16, 0);
    const std::vector<double> input { 0.5, -0.25, 1.0, 0.0, 0.75 };
    // With a delay of 0, each output equals the input of the same sample.
    delay.Process (input.data(), 5);
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ (delay.output[i], input[i]);
}

TEST_F (Primitives, DelayTakesUpANewLengthAtItsNextUpdate)
{
    // 10 ms at 48 kHz is 480 samples; the new length starts at the next 8-sample update.
    constexpr int kBlock = 512;
    SampleArena arena (1024 + kBlock);
    ModulatedDelay delay (arena.Take (1024), 1024, arena.Take (kBlock), kBlock, 0);
    delay.SetSampleDelay (480);
    const std::vector<double> silence (kBlock, 0.0);
    // These 8 silent samples run up to that update, so every sample of the impulse block below
    // sees the 480-sample delay.
    delay.Process (silence.data(), 8);

    const auto input = impulse (kBlock);
    delay.Process (input.data(), kBlock);
    for (int i = 0; i < kBlock; ++i)
        EXPECT_EQ (delay.output[i], i == 480 ? 1.0 : 0.0) << "sample " << i;
}

TEST_F (Primitives, ModulatedDelayInterpolatesBetweenNeighbours)
{
    SampleArena arena (256 + 64);
    ModulatedDelay delay (arena.Take (256), 256, arena.Take (64), 64, 0);
    delay.SetSampleDelay (20);
    // A depth of 4 samples swings the read around the 20-sample delay.
    delay.SetModAmount (4.0);
    delay.modPhase = 0.0625; // a sixteenth of a cycle: sin = 0.3827, so d = 21.53 samples
    delay.UpdateModulation();
    // The two neighbouring taps' weights sum to 1; a nonzero gainB shows the delay lies between
    // them, here 0.53 of the way from 21 to 22.
    EXPECT_NEAR (delay.gainA + delay.gainB, 1.0, 1e-15);
    EXPECT_GT (delay.gainB, 0.0);

    const auto input = impulse (8);
    delay.Process (input.data(), 8); // the next update is due after these 8 samples
    std::vector<double> silence (30, 0.0);
    // Output index i of this 30-sample call is i + 8 samples after the impulse, hence the - 8
    // below.
    delay.Process (silence.data(), 30);
    // The impulse is split over the two taps 21 and 22 samples back.
    const double* out = delay.output;
    EXPECT_NEAR (out[21 - 8] + out[22 - 8], 1.0, 1e-12);
    EXPECT_GT (out[21 - 8], 0.0);
    EXPECT_GT (out[22 - 8], 0.0);
}

// A depth of 150 on a 100-sample delay is cut to 99, so the shortest read stays at 1 sample or
// more and the longest at 200 or less.
TEST_F (Primitives, AllpassDepthReachingTheDelayIsCutToOneSampleLess)
{
    SampleArena arena (512 + 8);
    ModulatedAllpass stage;
    stage.Attach (arena.Take (512), 512, arena.Take (8), 8);
    stage.SetSampleDelay (100);
    stage.SetModAmount (150.0);
    stage.UpdateModulation();
    EXPECT_EQ (stage.modAmount, 99.0);
    EXPECT_GE (stage.delayA, 1);
    EXPECT_LE (stage.delayB, 200);
}

// An allpass keeps all the energy of an impulse: the squared output sums to 1, and the first
// output is the direct path at minus the feedback, -0.7.
TEST_F (Primitives, PlainAllpassKeepsTheEnergyOfAnImpulse)
{
    constexpr int kLength = 20000; // samples, long enough for g = 0.7 to die away
    // A 2048-sample ring, with an output buffer as long as the whole input, so the full response
    // stays readable.
    SampleArena arena (2048 + kLength);
    ModulatedAllpass stage;
    stage.Attach (arena.Take (2048), 2048, arena.Take (kLength), kLength);
    stage.SetSampleDelay (37);
    stage.feedback = 0.7;
    const auto input = impulse (kLength);
    stage.ProcessPlain (input.data(), kLength);

    double energy = 0.0;
    for (int i = 0; i < kLength; ++i)
        energy += stage.output[i] * stage.output[i];
    EXPECT_NEAR (energy, 1.0, 1e-9);
    EXPECT_EQ (stage.output[0], -0.7);
}

// Stage delays must lie between a tenth of the set delay and the whole of it; a tenth of 1344 is
// 134.4, so 134 is the lower bound.
TEST_F (Primitives, DiffuserStageDelaysLieBetweenATenthAndTheWholeDelay)
{
    const std::array<int, 8> rings { 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000 };
    SampleArena arena (8 * (2000 + 64));
    AllpassDiffuser diffuser (48000, arena, rings, 64);
    // A fixed seed makes the stage delays repeatable; UpdateSeeds must run before SetDelay for the
    // seed to shape them.
    diffuser.seed = 222000;
    diffuser.UpdateSeeds();
    diffuser.SetDelay (1344); // 28 ms at 48 kHz
    for (const auto& stage : diffuser.stages)
    {
        EXPECT_GE (stage.sampleDelay, 134);
        EXPECT_LE (stage.sampleDelay, 1344);
    }
    // Every ring the diffuser asks for must be longer than the shortest allowed stage delay.
    for (const int ring : diffuser.RequiredSizes())
        EXPECT_GT (ring, 134);
}

TEST_F (Primitives, DiffuserClearSilencesButKeepsTheLayout)
{
    const std::array<int, 8> rings { 300, 300, 300, 300, 300, 300, 300, 300 };
    SampleArena arena (8 * (300 + 64));
    AllpassDiffuser diffuser (48000, arena, rings, 64);
    diffuser.SetStageCount (8);
    for (auto& stage : diffuser.stages)
        stage.feedback = 0.6;
    const auto input = impulse (64);
    diffuser.Process (input.data(), 64);
    // The delay and ring position of one stage are kept from before the clear, to compare
    // afterwards.
    const int delayBefore = diffuser.stages[3].sampleDelay;
    const int writeBefore = diffuser.stages[3].writeIndex;

    diffuser.ClearBuffers();
    const std::vector<double> silence (64, 0.0);
    diffuser.Process (silence.data(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (diffuser.Output()[i], 0.0);
    EXPECT_EQ (diffuser.stages[3].sampleDelay, delayBefore);
    // The clear leaves the write position moving: 64 more samples on from before, wrapped in the
    // 300-sample ring.
    EXPECT_EQ (diffuser.stages[3].writeIndex, (writeBefore + 64) % 300);
}

// The first tap sits at position 0 and carries the current input at 1 - gain, so an impulse gives
// 0.5 at once; the last of the 10 taps stays inside the 4000-sample span.
TEST_F (Primitives, MultitapPassesTheCurrentSampleAtOneMinusGain)
{
    SampleArena arena (4800 + 16);
    MultitapDiffuser taps (arena, 4800, 16);
    taps.count = 10;
    taps.lengthSamples = 4000;
    taps.gain = 0.5;
    taps.Update();
    const auto input = impulse (16);
    taps.Process (input.data(), 16);
    EXPECT_EQ (taps.output[0], 0.5);
    EXPECT_EQ (taps.positions[0], 0);
    EXPECT_LT (taps.positions[9], 4000);
}

// From 50 taps on, every tap after the first is halved; each tap's gain is gain times its seed
// value mapped from 0..1 to -1..1, and tap l reads its seed at count + l.
TEST_F (Primitives, MultitapHalvesEveryOtherTapFromFiftyTaps)
{
    auto tapGains = [] (int count)
    {
        SampleArena arena (9000 + 16);
        MultitapDiffuser taps (arena, 9000, 16);
        taps.count = count;
        taps.lengthSamples = 8000;
        taps.gain = 0.4;
        taps.decay = 0.0;
        taps.Update();
        // Returns the gains staged by Update along with the seed values they were drawn from.
        return std::make_pair (taps.pendingGains, taps.seedValues);
    };
    const auto [gains, seeds] = tapGains (50);
    // Tap 0 is the direct tap at 1 - 0.4 = 0.6, and it is not halved.
    EXPECT_EQ (gains[0], 1.0 - 0.4);
    for (size_t l = 1; l < 50; ++l)
        EXPECT_DOUBLE_EQ (gains[l], 0.5 * (2.0 * seeds[50 + l] - 1.0) * 0.4) << "tap " << l;

    const auto [fewer, fewerSeeds] = tapGains (49);
    // At 49 taps, tap 1 keeps its full weight, with no factor of 0.5.
    EXPECT_DOUBLE_EQ (fewer[1], (2.0 * fewerSeeds[49 + 1] - 1.0) * 0.4);
}

// Update only stages a new tap set; the active count changes at the start of the next Process,
// here from 1 to 5.
TEST_F (Primitives, MultitapTakesANewTapSetOnlyAtTheNextBlock)
{
    SampleArena arena (4800 + 16);
    MultitapDiffuser taps (arena, 4800, 16);
    const auto input = impulse (16);
    taps.Process (input.data(), 16);
    taps.count = 5;
    taps.lengthSamples = 100;
    taps.Update();
    EXPECT_TRUE (taps.pendingUpdate);
    EXPECT_EQ (taps.activeCount, 1);
    taps.Process (input.data(), 16);
    EXPECT_FALSE (taps.pendingUpdate);
    EXPECT_EQ (taps.activeCount, 5);
}

// Update clamps a count of 0 up to 1 and a span of 0 up to 1 sample, and a count above 50 down to
// 50.
TEST_F (Primitives, MultitapGuardsCountAndSpan)
{
    SampleArena arena (4800 + 16);
    MultitapDiffuser taps (arena, 4800, 16);
    taps.count = 0;
    taps.lengthSamples = 0.0;
    taps.Update();
    EXPECT_EQ (taps.count, 1);
    EXPECT_EQ (taps.lengthSamples, 1.0);

    taps.count = 80; // beyond the 50 taps the seed values can weigh
    taps.lengthSamples = 3000;
    taps.Update();
    EXPECT_EQ (taps.count, 50);
}

TEST_F (Primitives, MultitapSumsEveryTapOfTheTrueHistoryBitForBit)
{
    // The taps span lengthSamples of a ring of ringSize: spans well inside the ring run tap by
    // tap over the block, spans reaching the last block's worth of the ring sample by sample.
    struct Case
    {
        int ringSize, span, taps;
    };
    // Spans run from well inside the ring to 690 of 700 and 300 of 301; one ring of 64 is barely
    // larger than the 48-sample output buffer.
    for (const auto c : { Case { 700, 300, 50 }, Case { 700, 690, 7 }, Case { 301, 300, 12 }, Case { 64, 20, 3 },
                          Case { 700, 300, 5 }, Case { 700, 300, 6 } })
    {
        constexpr int kOut = 48;
        SampleArena arena (static_cast<size_t> (c.ringSize + kOut));
        MultitapDiffuser taps (arena, c.ringSize, kOut);
        taps.count = c.taps;
        taps.lengthSamples = c.span;
        taps.gain = 0.7;
        taps.decay = 0.5;
        taps.Update();

        std::vector<double> history;
        uint32_t noise = 12345;
        // Blocks of 1 to 48 samples, never more than kOut, the output buffer's size.
        const int blocks[] = { 48, 1, 17, 48, 33, 48, 5, 48, 48, 48, 48, 48, 48, 29, 48, 48, 48, 48 };
        for (const int n : blocks)
        {
            const auto input = noiseBlock (n, noise);
            taps.Process (input.data(), n);
            for (int i = 0; i < n; ++i)
            {
                history.push_back (input[static_cast<size_t> (i)]);
                const auto now = static_cast<int> (history.size()) - 1;
                double expected = 0.0;
                // Each active tap reads the input positions[d] samples back, taken as 0 before the
                // first sample, and is scaled by its gain.
                for (int d = 0; d < taps.activeCount; ++d)
                {
                    const int at = now - taps.positions[static_cast<size_t> (d)];
                    expected +=
                        (at >= 0 ? history[static_cast<size_t> (at)] : 0.0) * taps.gains[static_cast<size_t> (d)];
                }
                // Exact equality, so any change in the order of additions on the block path shows
                // up here.
                ASSERT_EQ (taps.output[i], expected)
                    << "ring " << c.ringSize << ", span " << c.span << ", sample " << now;
            }
        }
    }
}

TEST_F (Primitives, ModulatedAllpassBlocksMatchSampleBySampleAcrossRingWraps)
{
    // A short ring wraps every few runs; blocks of odd lengths start runs anywhere in the ring.
    // A delay of 3 +- 1.5 samples reads slots written earlier in the same run.
    struct Case
    {
        bool interpolated;
        int delay;
        double depth;
    };
    // Interpolated and plain reads at a 20-sample delay with depth 6.5, and a 3-sample delay whose
    // modulated read reaches only a few samples back.
    for (const auto c : { Case { true, 20, 6.5 }, Case { false, 20, 6.5 }, Case { true, 3, 1.5 } })
    {
        const bool interpolated = c.interpolated;
        constexpr int kRing = 53, kOut = 64;
        SampleArena arena (2 * (kRing + kOut));
        // Two stages set up alike: one driven in blocks, the other sample by sample.
        ModulatedAllpass blocks, samples;
        blocks.Attach (arena.Take (kRing), kRing, arena.Take (kOut), kOut);
        samples.Attach (arena.Take (kRing), kRing, arena.Take (kOut), kOut);
        for (auto* stage : { &blocks, &samples })
        {
            stage->interpolationEnabled = interpolated;
            stage->modulationEnabled = true;
            stage->feedback = 0.6;
            stage->SetSampleDelay (c.delay);
            stage->SetModAmount (c.depth);
            stage->modRate = 0.003;
            stage->UpdateModulation();
        }

        uint32_t noise = 777;
        // The lengths add up to 420, almost eight turns of the 53-sample ring, and no block
        // exceeds kOut.
        for (const int n : { 64, 3, 29, 64, 1, 50, 64, 64, 17, 64 })
        {
            const auto input = noiseBlock (n, noise);
            blocks.ProcessWithMod (input.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (blocks.output[i], samples.ProcessSampleWithMod (input[static_cast<size_t> (i)]))
                    << (interpolated ? "interpolated" : "plain") << ", delay " << c.delay << ", sample " << i
                    << " of a block of " << n;
        }
        // Both must also have written the same number of samples into the ring.
        EXPECT_EQ (blocks.writeIndex, samples.writeIndex);
    }
}

TEST_F (Primitives, ModulatedDelayBlocksMatchSampleBySampleAcrossRingWraps)
{
    // A short ring wraps every few runs and blocks of odd lengths start runs anywhere in it.
    // A delay of 0 reads the sample just written; delays reaching the ring's end read slots
    // that later samples of the same run overwrite; a modulated delay moves its taps.
    struct Case
    {
        int delay;
        double depth;
    };
    // Delay 47 on the 49-sample ring is the longest plain read; 44 with depth 4 swings from 40 to
    // 48.
    for (const auto c : { Case { 0, 0.0 }, Case { 3, 2.5 }, Case { 20, 6.5 }, Case { 47, 0.0 }, Case { 44, 4.0 } })
    {
        constexpr int kRing = 49, kOut = 64;
        SampleArena arena (2 * (kRing + kOut));
        ModulatedDelay blocks (arena.Take (kRing), kRing, arena.Take (kOut), kOut, 0);
        ModulatedDelay samples (arena.Take (kRing), kRing, arena.Take (kOut), kOut, 0);
        for (auto* delay : { &blocks, &samples })
        {
            delay->SetSampleDelay (c.delay);
            delay->SetModAmount (c.depth);
            delay->modRate = 0.004;
            delay->UpdateModulation();
        }

        uint32_t noise = 4242;
        // These add up to 436 samples, almost nine turns of the ring.
        for (const int n : { 64, 3, 29, 64, 1, 50, 64, 64, 17, 64, 7, 9 })
        {
            const auto input = noiseBlock (n, noise);
            blocks.Process (input.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (blocks.output[i], samples.ProcessSample (input[static_cast<size_t> (i)]))
                    << "delay " << c.delay << ", sample " << i << " of a block of " << n;
        }
        // The ring position, second read index and count to the next modulation update must match
        // too, so any later block would stay in step.
        EXPECT_EQ (blocks.writeIndex, samples.writeIndex);
        EXPECT_EQ (blocks.readIndexB, samples.readIndexB);
        EXPECT_EQ (blocks.samplesSinceUpdate, samples.samplesSinceUpdate);
    }
}

TEST_F (Primitives, DiffuserBlocksMatchSampleBySampleWhateverTheStagesDelays)
{
    // Short rings wrap within runs; delays of a few samples read slots written earlier in the
    // same run; a stage count raised mid-way leaves the stages out of step for a while.
    struct Case
    {
        int ring, delay;
        double depth;
    };
    // A 23-sample ring with a 6-sample delay wraps almost three times in a 64-sample block.
    for (const auto c : { Case { 600, 500, 9.0 }, Case { 37, 30, 3.0 }, Case { 64, 40, 0.0 }, Case { 23, 6, 2.5 } })
    {
        constexpr int kOut = 64;
        std::array<int, AllpassDiffuser::kStages> rings {};
        rings.fill (c.ring);
        SampleArena arena (2 * AllpassDiffuser::kStages * static_cast<size_t> (c.ring + kOut));
        // Both diffusers take their rings from the one arena, which is sized for two of them.
        AllpassDiffuser blocks (48000, arena, rings, kOut), samples (48000, arena, rings, kOut);
        for (auto* diffuser : { &blocks, &samples })
            ModulatedStages { 5, c.delay, c.depth, 0.65, 0.0, 0.002, 0.0005 }.applyTo (*diffuser);

        uint32_t noise = 99;
        const int lengths[] = { 64, 3, 29, 64, 1, 50, 64, 64, 17, 64, 7, 9, 64 };
        for (size_t b = 0; b < std::size (lengths); ++b)
        {
            // Before the fifth block both switch to 8 stages, so the added stages start out of
            // step with the others.
            if (b == 4)
                for (auto* diffuser : { &blocks, &samples })
                    diffuser->SetStageCount (8);
            const int n = lengths[b];
            const auto input = noiseBlock (n, noise);
            blocks.Process (input.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (blocks.Output()[i], samples.ProcessSample (input[static_cast<size_t> (i)]))
                    << "ring " << c.ring << ", delay " << c.delay << ", block " << b << ", sample " << i;
        }
        // Every stage, the added ones included, must end at the same write position and update
        // count on both paths.
        for (size_t k = 0; k < blocks.stages.size(); ++k)
        {
            EXPECT_EQ (blocks.stages[k].writeIndex, samples.stages[k].writeIndex);
            EXPECT_EQ (blocks.stages[k].samplesSinceUpdate, samples.stages[k].samplesSinceUpdate);
        }
    }
}
