/*
 * Runs the processor under a scoped allocation counter to show that processBlock and
 * processBlockBypassed allocate nothing once prepared. This is tried at four rate and block pairs
 * with every stage busy and a space change mid-run. It is also tried with blocks four times the
 * prepared size, and their output must match prepared-size blocks bit for bit. A last test shows
 * that the counter does see allocations, so its zero counts mean something.
 */
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;
using selmo::test::ScopedAllocationCounter;

// One host setting: sample rate in Hz and block size in samples, the size passed to prepare and
// used for every counted block.
struct RateBlock
{
    double rate;
    int block;
};

class RealtimeSafety : public ProcessorFixture, public ::testing::WithParamInterface<RateBlock>
{
};

TEST_P (RealtimeSafety, ProcessingWithinThePreparedBlockSizeNeverAllocates)
{
    const auto [rate, block] = GetParam();
    // Every stage busy: echo with shimmer into a reverb, colour, chaos, tempo sync, low anchor.
    setParam ("keeper", 4.0f);
    setParam ("save", 70.0f);
    setParam ("color", 50.0f);
    setParam ("strikerChaos", 50.0f);
    setParam ("keeperChance", 50.0f);
    setParam ("tempoSync", 1.0f);
    setParam ("lowAnchor", 1.0f);
    // A playing transport at 120 BPM gives tempo sync a tempo; the play head is set before
    // prepare, so the warm-up pass already sees it.
    playHead.info.setIsPlaying (true);
    playHead.info.setBpm (120.0);
    playHead.info.setPpqPosition (0.0);
    processor->setPlayHead (&playHead);
    prepare (rate, block);
    // Eight blocks of input, one for each counted block below.
    auto input = noise (block * 8);
    juce::MidiBuffer midi;

    // Warm up once, then count: every buffer must already be sized by preparation.
    render (input, block);
    ScopedAllocationCounter counter;
    for (int k = 0; k < 8; ++k)
    {
        // A view onto the k-th block of the input, processed in place.
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, k * block, block);
        if (k == 4)
            setParam ("space", 4.0f); // a space change on the audio thread
        // Blocks 2 and 5 go through the bypassed path, so its allocations are counted too.
        if (k % 3 == 2)
            processor->processBlockBypassed (view, midi);
        else
            processor->processBlock (view, midi);
    }
    EXPECT_EQ (counter.count(), 0);
}

/** Runs the buffer through processBlock in place, in blocks of `blockSize`, without allocating. */
void processInPlace (SelmoProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 256 end with one of 232.
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (view, midi);
    }
}

// A processor prepared for 256-sample blocks is fed 1024-sample blocks, and its output must equal
// a reference fed the same input in 256-sample blocks.
TEST_F (ProcessorFixture, BlockLongerThanPreparedNeverAllocatesAndSoundsAsPreparedBlocks)
{
    constexpr int kPrepared = 256, kLonger = 1024; // samples
    const auto input = noise (kLonger * 4, 3, 0.4f);
    juce::AudioBuffer<float> expected, output;
    expected.makeCopyOf (input);
    output.makeCopyOf (input);

    SelmoProcessor reference;
    for (auto* p : { &reference, processor.get() })
    {
        // Normalised 1.0 picks keeper's last item.
        p->apvts.getParameter ("keeper")->setValueNotifyingHost (1.0f); // Phantom: echo, shimmer, reverb
        // Normalised 0.7 on save's 0..100 range is 70%.
        p->apvts.getParameter ("save")->setValueNotifyingHost (0.7f);
        p->apvts.getParameter ("lowAnchor")->setValueNotifyingHost (1.0f);
        p->setPlayConfigDetails (2, 2, 48000.0, kPrepared);
        p->prepareToPlay (48000.0, kPrepared);
        // Both get the same silent warm-up, so they enter the comparison in the same state.
        auto warmUp = silence (kPrepared); // within the prepared size
        processInPlace (*p, warmUp, kPrepared);
    }

    processInPlace (reference, expected, kPrepared);
    {
        // Only the long-block pass is counted; the reference runs outside the counter.
        ScopedAllocationCounter counter;
        processInPlace (*processor, output, kLonger);
        EXPECT_EQ (counter.count(), 0);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Hosts, RealtimeSafety,
                          ::testing::Values (RateBlock { 44100, 1 }, RateBlock { 48000, 512 },
                                             RateBlock { 96000, 4096 }, RateBlock { 192000, 64 }));
} // namespace

namespace
{
// Without this, a counter that never counted would pass every test above; growing a vector on this
// thread must register at least one allocation.
TEST (AllocationCounter, SeesAllocationsOnItsOwnThread)
{
    ScopedAllocationCounter counter;
    std::vector<float> grown (1024);
    EXPECT_GE (counter.count(), 1);
    EXPECT_EQ (grown.size(), 1024u);
}
} // namespace
