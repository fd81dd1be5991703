/*
 * Checks the latency the processor reports and that its output honours it: fixed values per sample
 * rate, a listener notification only when the value changes, survival of nonsense rates, and
 * bypassed output that is the input delayed by exactly that many samples across block sizes, path
 * switches and a mono layout. It also covers a zero-power chain acting as a near-pure delay,
 * blocks that arrive before preparation, and empty blocks. Every test builds on ProcessorFixture's
 * prepare, render, noise and allFinite helpers.
 */
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;

// A sample rate paired with the latency in samples it must produce.
struct RateLatency
{
    double rate;
    int latency;
};

class LatencyPerRate : public ProcessorFixture, public ::testing::WithParamInterface<RateLatency>
{
};

TEST_P (LatencyPerRate, ReportsDopplerCentrePlusLimiterLookahead)
{
    prepare (GetParam().rate, 512);
    EXPECT_EQ (processor->getLatencySamples(), GetParam().latency);
    EXPECT_EQ (SelmoProcessor::latencyForSampleRate (GetParam().rate), GetParam().latency);
}

// Both the prepared processor and the static latencyForSampleRate must agree with this table; the
// 353 at 44100 and 768 at 96000 are relied on again further down.
INSTANTIATE_TEST_SUITE_P (Rates, LatencyPerRate,
                          ::testing::Values (RateLatency { 8000, 64 }, RateLatency { 22050, 176 },
                                             RateLatency { 44100, 353 }, RateLatency { 48000, 384 },
                                             RateLatency { 88200, 705 }, RateLatency { 96000, 768 },
                                             RateLatency { 176400, 1411 }, RateLatency { 192000, 1536 },
                                             RateLatency { 384000, 2688 }));

/** Counts the latency notifications a host would receive. */
struct LatencyCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Only latency notifications are counted; parameter notifications are ignored.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++reports;
    }
    int reports = 0;
};

TEST_F (ProcessorFixture, ReportsLatencyOnlyWhenItChanges)
{
    LatencyCounter counter;
    processor->addListener (&counter);
    prepare (44100, 512);
    prepare (44100, 256);
    // A count of one after two prepares at 44100 means only the first one changed the latency; a
    // new block size alone must not notify.
    EXPECT_EQ (counter.reports, 1);
    prepare (96000, 256);
    EXPECT_EQ (counter.reports, 2);
    EXPECT_EQ (processor->getLatencySamples(), 768);
    processor->removeListener (&counter);
}

TEST_F (ProcessorFixture, BrokenSampleRatesNeverCrashAndGiveFiniteOutput)
{
    // Zero, negative, NaN, infinite, one and a billion; each must still give a positive latency
    // and finite output both ways of rendering.
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), 1.0, 1.0e9 })
    {
        prepare (rate, 64);
        EXPECT_GT (processor->getLatencySamples(), 0) << rate;
        EXPECT_TRUE (allFinite (render (noise (1000), 64))) << rate;
        EXPECT_TRUE (allFinite (render (noise (1000), 64, true))) << rate;
    }
}

//==============================================================================
/** Expects `output` to be `input` delayed by `delay` samples, with silence before it. */
void expectDelayedCopy (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay,
                        int from = 0)
{
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < output.getNumSamples(); ++i)
        {
            const float expected = i >= delay ? input.getSample (c, i - delay) : 0.0f;
            ASSERT_EQ (output.getSample (c, i), expected) << "channel " << c << " sample " << i;
        }
}

class BypassBlocks : public ProcessorFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P (BypassBlocks, OutputIsTheInputDelayedByTheLatencyExactly)
{
    prepare (44100, 512);
    const auto input = noise (12000);
    expectDelayedCopy (input, render (input, GetParam(), true), 353);
}

// Sizes below, at and above the prepared maximum of 512, including a single sample.
INSTANTIATE_TEST_SUITE_P (BlockSizes, BypassBlocks, ::testing::Values (1, 7, 441, 512, 4096, 5000));

TEST_F (ProcessorFixture, BypassStaysAlignedAcrossSwitchesAndMixedBlockSizes)
{
    prepare (48000, 512);
    const int latency = processor->getLatencySamples();
    const auto input = noise (20000);
    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);
    juce::MidiBuffer midi;

    // Alternate processed and bypassed blocks of awkward sizes; the bypassed
    // stretches must carry the input delayed by exactly the latency.
    const int sizes[] = { 1, 7, 441, 4096, 513, 2000, 3 };
    std::vector<std::pair<int, int>> bypassedRanges;
    int start = 0;
    // Even blocks are processed and odd ones bypassed; the seven sizes cycle, and jmin shortens
    // the last block to what remains.
    for (int k = 0; start < output.getNumSamples(); ++k)
    {
        const int n = juce::jmin (sizes[k % 7], output.getNumSamples() - start);
        // The view aliases `output` at `start`, so each block is processed in place.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, n);
        if (k % 2 == 1)
        {
            processor->processBlockBypassed (view, midi);
            bypassedRanges.emplace_back (start, start + n);
        }
        else
        {
            processor->processBlock (view, midi);
        }
        start += n;
    }

    // Only bypassed stretches are checked, against the input's own delayed samples, so the delay
    // must stay aligned through the processed blocks in between.
    for (auto [from, to] : bypassedRanges)
        for (int c = 0; c < 2; ++c)
            for (int i = from; i < to; ++i)
                ASSERT_EQ (output.getSample (c, i), i >= latency ? input.getSample (c, i - latency) : 0.0f) << i;
}

TEST_F (ProcessorFixture, MonoInputReachesBothChannelsDelayed)
{
    processor->setPlayConfigDetails (1, 2, 44100, 512);
    processor->prepareToPlay (44100, 512);
    auto input = noise (3000);
    // Channel 1 carries different noise (seed 99); both outputs must still copy channel 0, delayed
    // by 353.
    input.copyFrom (1, 0, noise (3000, 99), 0, 0, 3000); // junk the host leaves in the unused channel
    const auto output = render (input, 512, true);
    for (int i = 353; i < 3000; ++i)
    {
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - 353));
        ASSERT_EQ (output.getSample (1, i), input.getSample (0, i - 353));
    }
}

TEST_F (ProcessorFixture, ProcessedOutputWithoutMotionIsTheDelayedInput)
{
    // With no motion depth the whole chain is a pure delay of the reported latency.
    prepare (48000, 512);
    setParam ("power", 0.0f);
    const auto input = noise (8000, 3, 0.3f);
    const auto output = render (input, 333);
    const int latency = processor->getLatencySamples();
    for (int c = 0; c < 2; ++c)
        for (int i = latency + 64; i < 8000; ++i)
            ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i - latency), 1.0e-5f) << i;
}

TEST_F (ProcessorFixture, BlocksBeforePreparationPassThroughUntouched)
{
    const auto input = noise (256);
    // Without prepare the expected delay is zero: the output must equal the input exactly.
    const auto output = render (input, 256);
    expectDelayedCopy (input, output, 0);
}

TEST_F (ProcessorFixture, EmptyBypassedAndProcessedBlocksAreHarmless)
{
    prepare (48000, 512);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlockBypassed (empty, midi);
    processor->processBlock (empty, midi);
    // The control counter stays at zero, so neither zero-length call advanced it.
    EXPECT_EQ (processor->getControlCounter(), 0);
}
} // namespace
