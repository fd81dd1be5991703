/*
 * Checks the low-anchor parameter through the processor fixture. With power at zero and the anchor
 * fully on, a 60 Hz plus 3 kHz mix must come back as the input delayed by the reported latency, at
 * three sample rates. A separate test requires that rendering with the anchor raised at zero mix
 * matches, sample for sample, a render without it.
 */
#include "support/ProcessorFixture.h"

namespace
{
using selmo::test::ProcessorFixture;

class LowAnchorRates : public ProcessorFixture, public ::testing::WithParamInterface<double>
{
};

TEST_P (LowAnchorRates, IsTransparentWithoutMotion)
{
    // With nothing moving, swapping the processed lows for the aligned dry
    // lows must give back the delayed input: no notch, no ripple.
    prepare (GetParam(), 512);
    setParam ("power", 0.0f);
    setParam ("lowAnchor", 1.0f);
    // One second of samples at the test's rate, for example 48,000 at 48 kHz.
    const int n = (int) GetParam();
    auto input = sine (n, 60.0, GetParam(), 0.4f);
    const auto airy = sine (n, 3000.0, GetParam(), 0.2f);
    for (int c = 0; c < 2; ++c)
        input.addFrom (c, 0, airy, c, 0, n);

    const auto output = render (input, 512);
    const int latency = processor->getLatencySamples();
    // Output sample i is compared with input sample i minus the latency, so the first latency
    // samples are skipped.
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = latency; i < n; ++i)
            worst = juce::jmax (worst, std::abs (output.getSample (c, i) - input.getSample (c, i - latency)));
    EXPECT_LT (worst, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Rates, LowAnchorRates, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST_F (ProcessorFixture, LowAnchorDoesNothingAtZeroMix)
{
    prepare (48000, 256);
    setParam ("mix", 0.0f);
    const auto input = noise (4800, 3, 0.3f);
    const auto without = render (input, 256);

    prepare (48000, 256);
    setParam ("lowAnchor", 1.0f);
    const auto with = render (input, 256);
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (with.getSample (0, i), without.getSample (0, i)) << i;
}
} // namespace
