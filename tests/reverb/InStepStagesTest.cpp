#include "DiffuserFixtures.h"
#include "PinnedInstructionSet.h"
#include "reverb/AllpassDiffuser.h"
#include "reverb/SampleArena.h"
#include "reverb/ValueTables.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Verb::AllpassDiffuser;

namespace
{
constexpr int kOut = 64; // samples of block output per stage

/** Changes both diffusers of a comparison the same way. */
using Tweak = void (*) (AllpassDiffuser&);

struct StagesCase
{
    const char* name;
    std::array<int, AllpassDiffuser::kStages> rings;
    int delay; // base delay in samples
    double depth; // samples
    Tweak atStart; // after the set-up, before the first block
    Tweak midway; // before the fifth block
};

void noTweak (AllpassDiffuser&) {}

void PrintTo (const StagesCase& c, std::ostream* os) { *os << c.name; }

using selmo::test::sameBits;

/** Every stage of blocks against the same stage of samples, field by field, to the bit. */
void expectSameStages (const AllpassDiffuser& blocks, const AllpassDiffuser& samples)
{
    for (size_t k = 0; k < blocks.stages.size(); ++k)
    {
        const auto& a = blocks.stages[k];
        const auto& b = samples.stages[k];
        EXPECT_EQ (a.writeIndex, b.writeIndex) << "stage " << k;
        EXPECT_EQ (a.samplesSinceUpdate, b.samplesSinceUpdate) << "stage " << k;
        EXPECT_EQ (a.delayA, b.delayA) << "stage " << k;
        EXPECT_EQ (a.delayB, b.delayB) << "stage " << k;
        EXPECT_TRUE (sameBits (a.gainA, b.gainA)) << "stage " << k;
        EXPECT_TRUE (sameBits (a.modPhase, b.modPhase)) << "stage " << k;
        EXPECT_TRUE (sameBits (a.modAmount, b.modAmount)) << "stage " << k;
    }
    EXPECT_EQ (blocks.RequiredSizes(), samples.RequiredSizes());
}

class InStepStagesMatchSampleBySample : public ::testing::TestWithParam<StagesCase>
{
protected:
    void SetUp() override { DspLib::ValueTables::Build(); }
};

// Blocks of the early diffuser (every run through all stages in registers where a stage's
// ring allows it) give each stage exactly what its own sample-by-sample code gives it, on
// every instruction set this machine runs: block lengths that cut update intervals anywhere,
// rings that wrap inside runs, stages whose taps are closer than a run, depths the update
// cuts to the delay (also when a setter changes them between blocks), phases that are NaN or
// out of range, delays beyond the ring, and stages out of step after a stage-count change.
TEST_P (InStepStagesMatchSampleBySample, OnEveryInstructionSet)
{
    const auto& c = GetParam();
    for (const auto target : Verb::InstructionSet::Available())
    {
        PinnedInstructionSet pinned (target);
        size_t samplesNeeded = 0;
        for (const int ring : c.rings)
            samplesNeeded += 2 * static_cast<size_t> (ring + kOut);
        Verb::SampleArena arena (samplesNeeded);
        AllpassDiffuser blocks (48000, arena, c.rings, kOut), samples (48000, arena, c.rings, kOut);
        for (auto* diffuser : { &blocks, &samples })
        {
            ModulatedStages { 8, c.delay, c.depth, 0.6, -0.05, 0.0013, 0.0007 }.applyTo (*diffuser);
            c.atStart (*diffuser);
        }

        uint32_t noise = 2024;
        const int lengths[] = { 64, 64, 3, 29, 64, 1, 50, 64, 64, 17, 64, 7, 9, 64, 64, 64 };
        for (size_t b = 0; b < std::size (lengths); ++b)
        {
            if (b == 4)
            {
                c.midway (blocks);
                c.midway (samples);
            }
            const int n = lengths[b];
            const auto input = noiseBlock (n, noise);
            blocks.Process (input.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const double expected = samples.ProcessSample (input[static_cast<size_t> (i)]);
                ASSERT_TRUE (sameBits (blocks.Output()[i], expected))
                    << Verb::InstructionSet::Name() << ", block " << b << ", sample " << i;
            }
        }
        expectSameStages (blocks, samples);
        // What both must hold whatever was set: a depth below its delay (cut and kept), taps
        // inside the ring.
        for (const auto& stage : blocks.stages)
        {
            EXPECT_FALSE (stage.modAmount >= stage.sampleDelay) << stage.modAmount << " against " << stage.sampleDelay;
            EXPECT_GE (stage.delayA, 0);
            EXPECT_LE (stage.delayB, stage.bufferSize);
        }
    }
}

constexpr std::array<int, AllpassDiffuser::kStages> kLongRings { 900, 900, 900, 900, 900, 900, 900, 900 };

INSTANTIATE_TEST_SUITE_P (
    Cases, InStepStagesMatchSampleBySample,
    ::testing::Values (
        // Long rings: nearly every run goes straight through in registers; a ring end now
        // and then.
        StagesCase { "LongRings", kLongRings, 800, 9.0, noTweak, noTweak },
        // Rings a few runs long wrap inside runs all the time.
        StagesCase { "ShortRingsWrap", { 37, 41, 37, 45, 37, 53, 40, 37 }, 30, 3.0, noTweak, noTweak },
        // Stage delays of 1 to 7 samples: taps closer than a run, next to long stages.
        StagesCase { "ShortStagesAmongLong", kLongRings, 600, 2.0,
                     [] (AllpassDiffuser& d)
                     {
                         for (size_t k : { 1u, 4u, 6u })
                             d.stages[k].SetSampleDelay (static_cast<int> (2 * k) - 1);
                     },
                     noTweak },
        // A depth reaching the delay is cut (and its demand recorded), at the start and again
        // after a setter raises it between blocks.
        StagesCase { "DepthsCutToTheDelay", kLongRings, 700, 900.0, noTweak,
                     [] (AllpassDiffuser& d)
                     {
                         d.stages[2].SetModAmount (5000.0);
                         d.stages[5].SetSampleDelay (40);
                     } },
        // NaN, negative and far-too-large phases and a negative rate hold the sine at the
        // table's ends; a delay beyond the ring is read at the ring's length.
        StagesCase { "PhasesAndDelaysOutOfRange", kLongRings, 700, 30.0,
                     [] (AllpassDiffuser& d)
                     {
                         d.stages[0].modPhase = std::numeric_limits<double>::quiet_NaN();
                         d.stages[1].modPhase = -3.5;
                         d.stages[2].modPhase = 7.25;
                         d.stages[3].modRate = -0.002;
                         d.stages[4].SetSampleDelay (5000);
                         d.stages[5].SetModAmount (std::numeric_limits<double>::infinity());
                     },
                     noTweak },
        // Stage counts that leave part of a register of stages empty: five, then three.
        StagesCase { "PartRegistersOfStages",
                     { 900, 37, 900, 41, 900, 900, 900, 900 },
                     400,
                     5.0,
                     [] (AllpassDiffuser& d) { d.SetStageCount (5); },
                     [] (AllpassDiffuser& d) { d.SetStageCount (3); } },
        // Four stages, then eight: the new stages fall due at other times than the old ones,
        // so the diffuser runs stage by stage from there on.
        StagesCase { "StagesOutOfStep", kLongRings, 500, 6.0, [] (AllpassDiffuser& d) { d.SetStageCount (4); },
                     [] (AllpassDiffuser& d) { d.SetStageCount (8); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
