/*
 * Runs the processor through the shared fixture to test its block engine. The tests check that the
 * control counter follows the total sample count whatever the block sizes, that non-finite input
 * never reaches the output or later blocks, that blocks longer than the prepared size are
 * processed whole, that the display position follows the mode, and that the output stays under its
 * ceiling and soft clip.
 */
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;

TEST_F (ProcessorFixture, ControlTicksFollowTheStreamWhateverTheBlockSizes)
{
    prepare (48000, 512);
    const int sizes[] = { 1, 7, 441, 4096, 0, 3, 16 };
    int total = 0;
    for (int round = 0; round < 3; ++round)
        for (int n : sizes)
        {
            // Bypass alternates with the round and the size; jmax keeps the second argument at 1
            // or more when n is 0.
            render (noise (n), juce::jmax (1, n), (round + n) % 2 == 0);
            total += n;
            // The counter must equal the running total modulo 16; after the first round's 1, 7 and
            // 441 samples the total is 449, giving 1.
            ASSERT_EQ (processor->getControlCounter(), total % 16) << "after " << total << " samples";
        }

    // Preparing again must set the counter back to 0.
    prepare (48000, 512);
    EXPECT_EQ (processor->getControlCounter(), 0);
}

TEST_F (ProcessorFixture, NonFiniteInputNeverReachesTheOutputNorLaterBlocks)
{
    prepare (44100, 256);
    auto poisoned = noise (2048);
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 300, std::numeric_limits<float>::infinity());
    poisoned.setSample (0, 301, -std::numeric_limits<float>::infinity());

    for (bool bypassed : { false, true })
    {
        // The poisoned block is followed by clean noise to show the NaN and infinities do not
        // linger into later blocks.
        EXPECT_TRUE (allFinite (render (poisoned, 256, bypassed)));
        EXPECT_TRUE (allFinite (render (noise (4096), 256, bypassed)));
    }
}

TEST_F (ProcessorFixture, BlocksLongerThanPreparedAreProcessedCompletely)
{
    setParam ("power", 0.0f);
    prepare (48000, 512);
    const auto input = noise (4096 * 3, 5, 0.3f);
    const auto output = render (input, 4096);
    const int latency = processor->getLatencySamples();
    // With power at 0 each output sample must equal the input shifted by the reported latency,
    // within 1e-5, across blocks of 4096.
    for (int i = latency; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i - latency), 1.0e-5f) << i;
}

TEST_F (ProcessorFixture, DisplayPositionFollowsTheModeAndAdvancesWhileBypassed)
{
    prepare (48000, 512);
    render (noise (512), 512, true);
    const float afterBypassed = processor->uiPosition.load();
    EXPECT_GE (afterBypassed, 0.0f);
    render (noise (512), 512, true);
    EXPECT_NE (processor->uiPosition.load(), afterBypassed);

    // Kick mode with nothing in flight (noise would launch one) shows no position.
    setParam ("mode", 1.0f);
    prepare (48000, 512);
    render (silence (512), 512);
    EXPECT_FLOAT_EQ (processor->uiPosition.load(), -1.0f);
    // A zero-length render must keep the position at -1 as well.
    render (noise (0), 1);
    EXPECT_FLOAT_EQ (processor->uiPosition.load(), -1.0f);
}

TEST_F (ProcessorFixture, OutputNeverExceedsTheCeilingOrTheSoftClip)
{
    prepare (48000, 512);
    const auto loud = noise (48000, 11, 4.0f);
    const auto output = render (loud, 512);
    EXPECT_LE (output.getMagnitude (0, output.getNumSamples()), 0.985f);

    // With the output level raised by 12 dB the peak goes above 1 but must stay below 1.4.
    setParam ("outputLevel", 12.0f);
    const auto boosted = render (loud, 512);
    const float peak = boosted.getMagnitude (0, boosted.getNumSamples());
    EXPECT_GT (peak, 1.0f);
    EXPECT_LT (peak, 1.4f);
}
} // namespace
