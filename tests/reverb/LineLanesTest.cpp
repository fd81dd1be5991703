#include "reverb/LineLanes.h"
#include "ImpulseRender.h"
#include "PinnedInstructionSet.h"
#include "reverb/SpaceReverb.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using vrb::SpaceReverb;

namespace
{
constexpr double kLanesRate = 48000.0; // Hz

std::vector<double> lanesNoise (size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> uniform (-0.5, 0.5);
    std::vector<double> signal (length);
    for (auto& sample : signal)
        sample = uniform (generator);
    return signal;
}

using selmo::test::sameBits;

/** Changes both reverbs' right channel the same way before the comparison. */
using ChannelSetup = void (*) (Verb::ReverbChannel&);

/** Runs the right channel of a reverb in config through the lanes and a copy line by line,
    on every instruction set this machine runs, and expects the same bits from both. */
void expectLanesMatchLineByLine (const SpaceReverb::Config& config, const std::vector<int>& blockLengths,
                                 ChannelSetup setup = nullptr, Verb::LineLanes* sharedRunner = nullptr)
{
    for (const auto target : Verb::InstructionSet::Available())
    {
        PinnedInstructionSet pinned (target);
        SpaceReverb lanes, reference;
        for (auto* reverb : { &lanes, &reference })
        {
            reverb->prepare (kLanesRate, 512);
            reverb->applyConfigBody (config);
            if (setup != nullptr)
                setup (reverb->engine->right);
        }
        auto& laneChannel = lanes.engine->right;
        auto& referenceChannel = reference.engine->right;
        const int count = laneChannel.lineCount;
        ASSERT_TRUE (Verb::LineLanes::Suits (laneChannel.lines.data(), count));

        Verb::LineLanes ownRunner;
        auto& runner = sharedRunner != nullptr ? *sharedRunner : ownRunner;
        const auto input = lanesNoise (512, 7);
        for (int round = 0; round < 40; ++round)
        {
            const int n = blockLengths[size_t (round) % blockLengths.size()];
            runner.Process (laneChannel.lines.data(), count, input.data(), n);
            for (int m = 0; m < count; ++m)
            {
                auto& line = referenceChannel.lines[size_t (m)];
                for (int i = 0; i < n; ++i)
                    line.ProcessSample (input[size_t (i)], i);
            }
            for (int m = 0; m < count; ++m)
                ASSERT_TRUE (
                    sameBits (laneChannel.lines[size_t (m)].output, referenceChannel.lines[size_t (m)].output, n))
                    << Verb::InstructionSet::Name() << ", round " << round << ", line " << m;
        }
        for (int m = 0; m < count; ++m)
        {
            const auto& a = laneChannel.lines[size_t (m)];
            const auto& b = referenceChannel.lines[size_t (m)];
            EXPECT_EQ (a.lastOut, b.lastOut);
            EXPECT_EQ (a.delay.writeIndex, b.delay.writeIndex);
            EXPECT_EQ (a.delay.readIndexA, b.delay.readIndexA);
            EXPECT_EQ (a.delay.modPhase, b.delay.modPhase);
            EXPECT_EQ (a.delay.samplesSinceUpdate, b.delay.samplesSinceUpdate);
            for (size_t k = 0; k < a.diffuser.stages.size(); ++k)
            {
                EXPECT_EQ (a.diffuser.stages[k].writeIndex, b.diffuser.stages[k].writeIndex);
                EXPECT_EQ (a.diffuser.stages[k].modPhase, b.diffuser.stages[k].modPhase);
                EXPECT_EQ (a.diffuser.stages[k].gainA, b.diffuser.stages[k].gainA);
                EXPECT_EQ (a.diffuser.stages[k].gainB, b.diffuser.stages[k].gainB);
                EXPECT_EQ (a.diffuser.stages[k].delayA, b.diffuser.stages[k].delayA);
                EXPECT_EQ (a.diffuser.stages[k].delayB, b.diffuser.stages[k].delayB);
                EXPECT_EQ (a.diffuser.stages[k].samplesSinceUpdate, b.diffuser.stages[k].samplesSinceUpdate);
            }
            EXPECT_EQ (a.lowShelf.y1, b.lowShelf.y1);
            EXPECT_EQ (a.highShelf.y2, b.highShelf.y2);
            EXPECT_EQ (a.lowPass.output, b.lowPass.output);
        }
    }
}

struct LanesCase
{
    const char* name;
    const SpaceReverb::Config& config;
};

class LineLanesMatchLineByLine : public ::testing::TestWithParam<LanesCase>
{
};

// The lanes must give every line exactly what its own sample-by-sample code gives it, on
// every instruction set this machine runs: block lengths that cut modulation intervals
// anywhere (odd runs at block ends), rings wrapping inside a run over forty blocks, twelve
// lines (whole registers) and seven (padding lanes).
TEST_P (LineLanesMatchLineByLine, OnEveryInstructionSet)
{
    expectLanesMatchLineByLine (GetParam().config, { 512, 1, 7, 333, 64, 8, 511 });
}

INSTANTIATE_TEST_SUITE_P (Spaces, LineLanesMatchLineByLine,
                          ::testing::Values (LanesCase { "EpicHall", SpaceReverb::kConfigs[14] },
                                             LanesCase { "GatedAmbience", SpaceReverb::kConfigs[13] },
                                             LanesCase { "Ethereal", SpaceReverb::kEthereal }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Taps closer to the write position than a run is long: a stage that reads samples written
// in the same run (its lane goes sample by sample), and a delay shorter than a run (the whole
// run goes sample by sample), next to lines that run along time.
TEST (LineLanes, ShortDistancesMatchLineByLine)
{
    const ChannelSetup shortTaps = [] (Verb::ReverbChannel& channel)
    {
        auto& stage = channel.lines[2].diffuser.stages[0];
        stage.SetSampleDelay (2); // one or two samples behind: inside even a two-sample register
        stage.SetModAmount (0.5);
    };
    expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64, 13 }, shortTaps);

    const ChannelSetup shortDelay = [] (Verb::ReverbChannel& channel)
    {
        channel.lines[7].delay.SetSampleDelay (3);
        channel.lines[7].delay.SetModAmount (0.0);
    };
    expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64, 13 }, shortDelay);
}

// One stage whose modulation leaves the middle of its ring, among stages that stay inside:
// every delay its swing reaches lies below a run, or at or past the ring's end (the updates
// hold it inside), its phase lies outside one cycle, or its step goes a cycle or more, or
// backwards (the updates wrap the phase or hold the table position). Each case changes the
// lanes' result wherever the updates skip the hold it needs. And a phase inside that passes
// 1 at once, as phases do once a cycle: the wrap of the stages that stay inside.
TEST (LineLanes, ModulationOutsideTheRingsMiddleMatchesLineByLine)
{
    struct EdgeCase
    {
        const char* name;
        ChannelSetup setup;
    };
    static const EdgeCase cases[] = {
        { "swing below a run",
          [] (Verb::ReverbChannel& channel)
          {
              auto& stage = channel.lines[3].diffuser.stages[2];
              stage.SetSampleDelay (4); // 1 to 7 samples
              stage.SetModAmount (3.0);
          } },
        { "swing past the ring's end",
          [] (Verb::ReverbChannel& channel)
          {
              auto& stage = channel.lines[8].diffuser.stages[5];
              stage.SetSampleDelay (stage.bufferSize + 5); // held at the ring's length less one
              stage.SetModAmount (2.0);
          } },
        { "phase about to wrap", // inside: the first update takes it past 1
          [] (Verb::ReverbChannel& channel) { channel.lines[7].diffuser.stages[1].modPhase = 1.0 - 1.0e-9; } },
        { "phase past a cycle",
          [] (Verb::ReverbChannel& channel) { channel.lines[1].diffuser.stages[6].modPhase = 2.3; } },
        { "phase below zero",
          [] (Verb::ReverbChannel& channel) { channel.lines[10].diffuser.stages[0].modPhase = -0.3; } },
        { "step past a cycle",
          [] (Verb::ReverbChannel& channel) { channel.lines[5].diffuser.stages[7].modRate = 1.25 / 8.0; } },
        { "step backwards",
          [] (Verb::ReverbChannel& channel) { channel.lines[0].diffuser.stages[4].modRate = -0.001; } },
    };
    for (const auto& edge : cases)
    {
        SCOPED_TRACE (edge.name);
        expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64, 13 }, edge.setup);
    }
}

// A stage ring shorter than a run, among rings that are longer: a whole run's write
// position passes its end twice (from the last slot: on by eight, less five, less five),
// which the lanes' quick move on by a run, made for rings a run long or more, cannot do.
// The line's delay is shortened (still longer than a span) so that what the stage writes
// reaches the line's output within the test.
TEST (LineLanes, StageRingShorterThanARunMatchesLineByLine)
{
    const ChannelSetup tinyRing = [] (Verb::ReverbChannel& channel)
    {
        auto& line = channel.lines[6];
        auto& stage = line.diffuser.stages[3];
        stage.bufferSize = 5; // the front of its ring
        stage.writeIndex = 4;
        stage.SetSampleDelay (2);
        stage.SetModAmount (0.5);
        line.delay.SetSampleDelay (3 * Verb::LineLanes::kSpan);
        line.delay.SetModAmount (0.0);
        // Taps inside the ring from the first sample on, every part still due together.
        const int stageSince = stage.samplesSinceUpdate, delaySince = line.delay.samplesSinceUpdate;
        stage.UpdateModulation();
        line.delay.UpdateModulation();
        stage.samplesSinceUpdate = stageSince;
        line.delay.samplesSinceUpdate = delaySince;
    };
    expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64, 13 }, tinyRing);
}

// Lines whose modulation updates fall due at different samples (a stage three samples and a
// delay five samples along, fed silence): every update updates only the lanes that are due
// and leaves the others' taps and gains as they were.
TEST (LineLanes, UpdatesOutOfStepMatchLineByLine)
{
    const ChannelSetup outOfStep = [] (Verb::ReverbChannel& channel)
    {
        double silence[8] {};
        channel.lines[5].diffuser.stages[1].RunInPlace (silence, 3);
        for (int i = 0; i < 5; ++i)
            channel.lines[9].delay.ProcessSample (0.0);
    };
    expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64, 13 }, outOfStep);
}

// Delays longer than a run but shorter than a span of runs: the span ends at the first run
// whose delay taps would read a sample written within the span, that run goes sample by
// sample, and the next span starts after it. Modulated delays move that run from span to span.
TEST (LineLanes, DelaysShorterThanASpanMatchLineByLine)
{
    static_assert (Verb::LineLanes::kSpan > 3 * Verb::LineLanes::kRun, "cases within a span");
    struct ShortLine
    {
        int line;
        int delay; // samples
        double depth; // samples of modulation
    };
    static const ShortLine cases[] = {
        { 4, 29, 0.0 }, // three runs fit, the fourth reads the span's own samples
        { 9, 40, 12.0 }, // swings across several runs' worth
        { 0, 2 * Verb::LineLanes::kRun, 0.0 }, // exactly two runs
        { 11, Verb::LineLanes::kSpan - 1, 3.0 }, // just short of a whole span
    };
    for (const auto& shortLine : cases)
    {
        static const ShortLine* current = nullptr;
        current = &shortLine;
        const ChannelSetup shorten = [] (Verb::ReverbChannel& channel)
        {
            auto& delay = channel.lines[size_t (current->line)].delay;
            delay.SetSampleDelay (current->delay);
            delay.SetModAmount (current->depth);
            delay.UpdateModulation();
        };
        SCOPED_TRACE (shortLine.delay);
        expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64, 13, 200 }, shorten);
    }
}

// Diffusers of an odd number of stages, and of one: the stages that go together in pairs
// leave one over, which runs by itself.
TEST (LineLanes, OddStageCountsMatchLineByLine)
{
    static int stages = 0;
    const ChannelSetup setStages = [] (Verb::ReverbChannel& channel)
    {
        for (auto& line : channel.lines)
            line.diffuser.SetStageCount (stages);
    };
    for (const int count : { 1, 3, 5, 7 })
    {
        stages = count;
        SCOPED_TRACE (count);
        expectLanesMatchLineByLine (SpaceReverb::kConfigs[14], { 512, 5, 64 }, setStages);
    }
}

// One runner that goes from twelve lines to seven and back (a space change) keeps giving
// every line its own bits.
TEST (LineLanes, ChangesOfLineCountMatchLineByLine)
{
    Verb::LineLanes runner;
    for (const auto* config : { &SpaceReverb::kConfigs[14], &SpaceReverb::kConfigs[13], &SpaceReverb::kConfigs[14] })
        expectLanesMatchLineByLine (*config, { 512, 64, 9 }, nullptr, &runner);
}

// A line set the lanes were not built for runs line by line, so nothing changes for it.
TEST (LineLanes, RefusesLinesOfAnotherShape)
{
    SpaceReverb reverb;
    reverb.prepare (kLanesRate, 512);
    auto& lines = reverb.engine->left.lines;
    const int count = reverb.engine->left.lineCount;
    EXPECT_TRUE (Verb::LineLanes::Suits (lines.data(), count));
    EXPECT_FALSE (Verb::LineLanes::Suits (lines.data(), 0));

    lines[3].lateStageTap = true;
    EXPECT_FALSE (Verb::LineLanes::Suits (lines.data(), count));
    lines[3].lateStageTap = false;
    lines[5].diffuser.stages[2].modulationEnabled = false;
    EXPECT_FALSE (Verb::LineLanes::Suits (lines.data(), count));
    lines[5].diffuser.stages[2].modulationEnabled = true;
    // A stage ring too long for the lanes' 32-bit positions (only its size is looked at).
    auto& stage = lines[4].diffuser.stages[1];
    const int size = stage.bufferSize;
    stage.bufferSize = Verb::LineLanes::kMaxStageRing + 1;
    EXPECT_FALSE (Verb::LineLanes::Suits (lines.data(), count));
    stage.bufferSize = size;
    lines[1].diffuser.SetStageCount (4);
    EXPECT_FALSE (Verb::LineLanes::Suits (lines.data(), count));
}

// Every space's impulse response is the same to the bit on every instruction set (the
// golden fixtures pin the result on the best one).
TEST (LineLanes, ImpulseResponsesAgreeAcrossInstructionSets)
{
    const auto targets = Verb::InstructionSet::Available();
    for (const auto& space : reverb_fixture::spaces())
    {
        std::vector<reverb_fixture::Response> responses;
        for (const auto target : targets)
        {
            PinnedInstructionSet pinned (target);
            SpaceReverb reverb;
            reverb.prepare (reverb_fixture::kRate, reverb_fixture::kHostBlock);
            responses.push_back (reverb_fixture::renderImpulse (reverb, space.config));
        }
        for (size_t t = 1; t < responses.size(); ++t)
        {
            EXPECT_EQ (std::memcmp (responses[0].left.data(), responses[t].left.data(),
                                    responses[0].left.size() * sizeof (float)),
                       0)
                << "space " << space.id;
            EXPECT_EQ (std::memcmp (responses[0].right.data(), responses[t].right.data(),
                                    responses[0].right.size() * sizeof (float)),
                       0)
                << "space " << space.id;
        }
    }
}
} // namespace
