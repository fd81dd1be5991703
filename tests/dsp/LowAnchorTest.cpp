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
    const int n = (int) GetParam();
    auto input = sine (n, 60.0, GetParam(), 0.4f);
    const auto airy = sine (n, 3000.0, GetParam(), 0.2f);
    for (int c = 0; c < 2; ++c)
        input.addFrom (c, 0, airy, c, 0, n);

    const auto output = render (input, 512);
    const int latency = processor->getLatencySamples();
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

namespace
{
/** Energy of the difference between the output and the input delayed by the latency. */
double lowBandError (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency,
                     int from)
{
    double error = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < output.getNumSamples(); ++i)
        {
            const double d = output.getSample (c, i) - input.getSample (c, i - latency);
            error += d * d;
        }
    return error;
}

TEST_F (ProcessorFixture, LowAnchorKeepsTheBassInPlaceUnderHeavyMotion)
{
    const auto input = sine (96000, 60.0, 48000, 0.5f);
    auto bassError = [this, &input] (bool anchored)
    {
        prepare (48000, 512);
        setParam ("power", 100.0f);
        setParam ("panRange", 100.0f);
        setParam ("filterRange", 100.0f);
        setParam ("dopplerRange", 0.0f);
        setParam ("speed", 3.0f);
        setParam ("lowAnchor", anchored ? 1.0f : 0.0f);
        const auto output = render (input, 512);
        return lowBandError (input, output, processor->getLatencySamples(), 48000);
    };

    const double moving = bassError (false);
    const double held = bassError (true);
    // The moving pan shifts a 60 Hz tone; the anchor puts most of it back
    // (a one-pole split at 120 Hz still lets part of 60 Hz through the moving path).
    EXPECT_GT (moving, 3.0 * held);
}
} // namespace
